#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar {

// Length in bytes of the Unicode White_Space character at text[at], or 0 when there is none.
size_t whitespaceLength(std::string_view text, size_t at);

// Length in bytes of the ideographic full stop or comma, or the full-width ! ? ; or , at
// text[at], or 0: texts without spaces break there.
size_t ideographicStopLength(std::string_view text, size_t at);

// The text without leading and trailing Unicode White_Space.
std::string_view trimWhitespace(std::string_view text);

// Whether the whole text is well-formed UTF-8 (no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// The text cut into characters: one well-formed UTF-8 sequence each, an invalid byte alone.
std::vector<std::string> splitCharacters(std::string_view text);

}  // namespace normwright::grammar
