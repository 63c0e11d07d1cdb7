#pragma once

#include "sonveil/text/unicode_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The Unicode rules of vocabulary boosting, over ICU. Text is UTF-8; invalid bytes read as
// U+FFFD one at a time, so no input makes a helper fail.
//
// "Character" means a user-perceived character (an extended grapheme cluster). Where a rule
// asks whether a character is a letter, a number or a case of letter, it is decided on the
// cluster's first code point (a base letter followed by combining marks counts as a letter).
namespace sonveil::vocab_unicode {

// Byte offsets of the character boundaries, from 0 to text.size() inclusive.
std::vector<std::size_t> characterBoundaries(std::string_view utf8);
std::vector<std::string> characters(std::string_view utf8);
std::size_t characterCount(std::string_view utf8);

using unicode::appendUtf8;
using unicode::scalars;
// The code point at byte `pos` (< size) and its byte length.
char32_t scalarAt(std::string_view utf8, std::size_t pos, std::size_t* length = nullptr);

// Full case mapping in the root locale; normal forms.
using unicode::lowercased;
using unicode::nfc;
using unicode::nfd;
using unicode::nfkc;
using unicode::uppercased;
// Diacritic-insensitive fold without a locale: NFD, non-spacing marks removed, NFC.
std::string foldingDiacritics(std::string_view utf8);

using unicode::isValidUtf8;

// Property tests of one code point.
using unicode::isLetter;             // L*
bool isMark(char32_t c);              // M*
using unicode::isNumber;             // N*
bool isDecimalDigit(char32_t c);      // Nd
bool isControlOrFormat(char32_t c);   // Cc, Cf
using unicode::isWhiteSpace;         // White_Space
bool isSpaceSeparator(char32_t c);    // Zs
bool isUppercaseLetter(char32_t c);   // Lu, Lt
bool isLowercaseLetter(char32_t c);   // Ll
bool isCombiningMark(char32_t c);     // Mn, Mc, Me
bool isMathOrCurrencySymbol(char32_t c);  // Sm, Sc

// Character tests on the first code point of a character (see above).
bool characterIsLetterOrNumber(std::string_view character);

// The text without Zs separators and tabs at either end (line breaks stay).
std::string trimmingBlanks(std::string_view utf8);
// The text without White_Space at either end.
using unicode::trimmingWhiteSpace;

}  // namespace sonveil::vocab_unicode
