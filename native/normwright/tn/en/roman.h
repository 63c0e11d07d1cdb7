#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::roman {

// A roman numeral after a section word ("Chapter IV" "Chapter four") or after a name
// ("Louis XIV" "Louis fourteenth").
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::roman
