#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::range {

// Two quantities joined by "-", "+" or "x": "5-10 kg" "five to ten kilograms", "1990-2000"
// "nineteen ninety to two thousand", "3x4" "three x four"; "mid-" before a date.
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::range
