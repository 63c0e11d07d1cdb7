#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::fraction {

// "three quarters" "3/4", "one half" "1/2", "five hundredths" "5/100".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::fraction
