#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en {

// The written suffix of an ordinal value: "st", "nd", "rd" or "th" (11th, 12th, 13th).
std::string_view ordinal_suffix(std::int64_t value);

}  // namespace normwright::itn::en

namespace normwright::itn::en::ordinal {

// "twenty first" "21st", "one hundredth" "100th".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::ordinal
