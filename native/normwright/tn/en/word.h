#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::word {

// One token mixing letters, digits and symbols, read piece by piece: "AT&T" "AT and T",
// "mp3" "mp three", "#1" "hash one".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::word
