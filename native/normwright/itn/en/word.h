#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::word {

// Spelled letters and a number ("x five" "x5", "a b c one" "abc1"), or a spoken number with
// trailing punctuation ("twenty three." "23 .").
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::word
