#pragma once

#include <map>
#include <string>
#include <string_view>

// Japanese text preparation for the Kokoro Japanese voice. Pure functions over tables built once.
namespace sonveil::JapaneseCutlet {

// Half-width katakana and punctuation folded to full width (NFKC of each half-width run), and a
// full-width tilde before a decimal digit written as the wave dash U+301C. Nothing else changes.
std::string foldingHalfWidthForms(std::string_view text);

// Wave dash / full-width tilde before a digit -> "から", small katakana extensions widened,
// NFKC, and every run of ASCII digits replaced by a space and its kana reading.
std::string normalize(std::string_view text);

// One user-perceived character made of one scalar of numeric type Decimal.
bool isDecimalDigit(std::string_view character);

// The small katakana extension letters U+31F0...U+31FF and their full-size letters.
const std::map<char32_t, char32_t>& katakanaPhoneticExtensions();

}  // namespace sonveil::JapaneseCutlet
