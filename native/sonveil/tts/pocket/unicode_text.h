#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonveil::pocket {

// UTF-8 text helpers over ICU for the PocketTTS front end, beside the shared ones in
// sonveil/text: a strict decoder of its own (each bad byte is one U+FFFD) and what reads on it.

// Malformed sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view scalars);
void appendUtf8(char32_t scalar, std::string& out);
// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool isValidUtf8(std::span<const unsigned char> bytes);

// Unicode character properties of one scalar.
bool isAlphabetic(char32_t c);
bool isUppercase(char32_t c);
bool isNumeric(char32_t c);       // any numeric type
bool isBlankOrNewline(char32_t c);  // blank, U+000A-U+000D, U+0085, U+2028, U+2029
bool isRegexSpace(char32_t c);    // \t \n \f \r and the separators (Z*)

// Properties of a user-perceived character (a grapheme), read from its first scalar; upper
// case also holds for a cluster that upper-casing leaves unchanged and that has a cased scalar.
bool characterIsLetter(std::string_view grapheme);
bool characterIsUppercase(std::string_view grapheme);
bool characterIsNumber(std::string_view grapheme);
bool characterIsWhitespace(std::string_view grapheme);

// Canonical composition (NFC).
std::string nfc(std::string_view text);
// Canonical decomposition (NFD).
std::string nfd(std::string_view text);
// The full canonical decomposition of one scalar, appended in order (the scalar itself when
// it has none).
void appendCanonicalDecomposition(char32_t c, std::u32string& out);
// Canonical combining class; 0 for starters.
uint8_t combiningClass(char32_t c);
// Whether a scalar may change under NFC, alone or with its neighbours (false for ASCII).
bool mayChangeUnderNfc(char32_t c);

// Trims scalars for which `drop` holds from both ends.
template <typename Pred>
std::string trimScalars(std::string_view text, Pred drop) {
  std::u32string s = decodeUtf8(text);
  size_t b = 0, e = s.size();
  while (b < e && drop(s[b])) ++b;
  while (e > b && drop(s[e - 1])) --e;
  return encodeUtf8(std::u32string_view(s).substr(b, e - b));
}

// Splits at every occurrence of `separator` (one grapheme), dropping empty pieces.
std::vector<std::string> splitOmittingEmpty(std::string_view text, std::string_view separator);

}  // namespace sonveil::pocket
