#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::fraction {

// "3/4" "three quarters", "1 1/2" "one and a half", "5/8" "five eighths".
std::optional<std::string> parse(std::string_view text);

// One numerator/denominator pair; `in_mixed_number` says "a half" for 1/2.
std::optional<std::string> parse_simple(std::string_view text, bool in_mixed_number);

}  // namespace normwright::tn::en::fraction
