#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::cardinal {

// A written integer ("1,234", "-5", "007") in words; nothing for any other text.
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::cardinal
