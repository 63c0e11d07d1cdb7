#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::ordinal {

// "twenty first" "21st", "one hundredth" "100th".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::ordinal
