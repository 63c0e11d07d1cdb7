#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode helpers shared by recognition and the synthesis front ends (ICU underneath). Text is
// UTF-8; invalid sequences read as U+FFFD.
namespace sonveil::unicode {

// The Unicode scalars of the text.
std::u32string scalars(std::string_view utf8);
std::size_t scalarCount(std::string_view utf8);
// The first scalar of the text (of one character, say); 0 for an empty text.
char32_t firstScalar(std::string_view utf8);
std::string utf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);

// User-perceived characters (extended grapheme clusters), in order.
std::vector<std::string> characters(std::string_view utf8);

// Full case mapping in the root locale ("İ" lower-cases to "i̇").
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);

// Canonical composition (NFC) and compatibility composition (NFKC).
std::string nfc(std::string_view utf8);
std::string nfkc(std::string_view utf8);
// Canonical decomposition (NFD).
std::string nfd(std::string_view utf8);
// Compatibility decomposition (NFKD).
std::string nfkd(std::string_view utf8);

// Equality and prefix tests under canonical equivalence ("é" precomposed equals "e" + U+0301).
// A prefix must end on a character boundary of the text: "é" does not start with "e".
bool canonicallyEquals(std::string_view a, std::string_view b);
bool hasCanonicalPrefix(std::string_view text, std::string_view prefix);

// Property tests of one scalar.
bool isWhiteSpace(char32_t c);     // White_Space
bool isLetter(char32_t c);         // general category L*
bool isNumber(char32_t c);         // general category N*
bool isDecimalNumeric(char32_t c); // Numeric_Type=Decimal
bool isPunctuation(char32_t c);    // general category P*
bool isSymbol(char32_t c);         // general category S*
bool isBlank(char32_t c);          // general category Zs, or the tab

// The text without the scalars for which `drop` holds at either end.
template <typename Predicate>
std::string trimming(std::string_view text, Predicate drop) {
  const std::u32string s = scalars(text);
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && drop(s[begin])) ++begin;
  while (end > begin && drop(s[end - 1])) --end;
  if (begin == 0 && end == s.size()) return std::string(text);
  return unicode::utf8(std::u32string_view(s).substr(begin, end - begin));
}

// The text without White_Space scalars (spaces, tabs and line breaks) at either end.
std::string trimmingWhiteSpace(std::string_view utf8);
// The text without blanks (Zs and tab: white space that ends no line) at either end.
std::string trimmingBlanks(std::string_view utf8);

// The text with invalid sequences replaced by U+FFFD; whether there were none.
std::string validUtf8(std::string_view utf8);
bool isValidUtf8(std::string_view utf8);

// The text without its last user-perceived character.
std::string droppingLastCharacter(std::string_view utf8);

// Every occurrence of `from` (non-empty) replaced, left to right.
std::string replacingAll(std::string text, std::string_view from, std::string_view to);

// The pieces between the separators, empty pieces dropped.
std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator);

}  // namespace sonveil::unicode
