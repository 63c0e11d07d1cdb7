#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::punctuation {

// A spoken punctuation name to its symbol: "question mark" "?", "ellipsis" "...".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::punctuation
