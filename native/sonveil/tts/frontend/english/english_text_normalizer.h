#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sonveil {

// Prepares English text for the English synthesis front ends: roman-numeral enumerators are
// spelled, then the engine's English grammar reads the text; only when the grammar changes
// nothing are clock times, decades, decimals, ordinals, digit strings, years and numbers
// spelled here, with the say-as interpreter's words (hyphens as spaces). Never fails.
struct EnglishTextNormalizer {
  // Text in; the grammar's text out, or nothing.
  using Grammar = std::function<std::optional<std::string>(const std::string& text)>;

  static std::string normalizeForFrontend(std::string_view text);
  // The same with another grammar in place of the engine's.
  static std::string normalizeForFrontend(std::string_view text, const Grammar& grammar);

  // The engine's English grammar; nothing when the engine gives nothing (or the text holds a
  // NUL byte, which the engine could not see past).
  static std::optional<std::string> englishGrammar(const std::string& text);

  // The last space-separated word in the plural: "twenty" "twenties", "hundred" "hundreds".
  static std::string pluralizeLastWord(std::string_view text);
};

// Tokens the English phonemizers spell letter by letter.
struct EnglishInitialisms {
  // "AI" and "US".
  static const std::set<std::string, std::less<>>& letterNameOverrides();

  // Every character is an upper-case letter (an empty token passes).
  static bool isCandidate(std::string_view token);
};

}  // namespace sonveil
