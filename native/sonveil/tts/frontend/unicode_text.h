#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode helpers shared by the synthesis front ends (ICU underneath). Text is UTF-8;
// invalid sequences read as U+FFFD.
namespace sonveil::unicode {

// The Unicode scalars of the text.
std::u32string scalars(std::string_view utf8);
std::size_t scalarCount(std::string_view utf8);
std::string utf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);

// User-perceived characters (extended grapheme clusters), in order.
std::vector<std::string> characters(std::string_view utf8);

// Full case mapping, language-neutral.
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);

// Canonical composition (NFC) and compatibility composition (NFKC).
std::string nfc(std::string_view utf8);
// Canonical decomposition (NFD).
std::string nfd(std::string_view utf8);
std::string nfkc(std::string_view utf8);

// Property tests of one scalar.
bool isWhiteSpace(char32_t c);     // White_Space
bool isLetter(char32_t c);         // general category L*
bool isNumber(char32_t c);         // general category N*
bool isDecimalNumeric(char32_t c); // Numeric_Type=Decimal

// The text without White_Space scalars (spaces, tabs and line breaks) at either end.
std::string trimmingWhiteSpace(std::string_view utf8);

// Tab or a space separator (general category Zs): blanks that are not line ends.
bool isHorizontalWhiteSpace(char32_t c);
// The text without horizontal white space at either end.
std::string trimmingHorizontalWhiteSpace(std::string_view utf8);

// The text with invalid sequences replaced by U+FFFD; whether there were none.
std::string validUtf8(std::string_view utf8);
bool isValidUtf8(std::string_view utf8);

// The text without its last user-perceived character.
std::string droppingLastCharacter(std::string_view utf8);

// The pieces between the separators, empty pieces dropped.
std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator);

// Every occurrence of `from` (non-empty) replaced, left to right.
std::string replacingAll(std::string text, std::string_view from, std::string_view to);

}  // namespace sonveil::unicode
