#pragma once

#include <string>
#include <string_view>

namespace pelk {

// The text as a quoted JSON string: TAB, LF, CR, '"' and '\' get their short escapes, other
// control bytes "\u00xx"; everything else (0x7F and UTF-8) is copied, after mending (text cut
// inside a character by the recognizer still makes a valid JSON string).
std::string json(std::string_view text);

}  // namespace pelk
