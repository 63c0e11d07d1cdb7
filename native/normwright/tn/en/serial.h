#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::serial {

// Codes of letters, digits, a few symbols, "-" and "/": "A12" "A twelve", "B-52"
// "B-fifty two", "24/h" "twenty four per H".
std::optional<std::string> parse(std::string_view text);

// Appends the reading of one segment (no "-" or "/"); false when a character cannot be read.
bool render_segment(std::string_view segment, std::string& output);

}  // namespace normwright::tn::en::serial
