#pragma once

// ICU's spelled-out numbers, an independent reading to check the grammars' number words against:
// both are squashed to lower-case letters alone, since the conventions space words where ICU
// joins or hyphenates them ("drei und zwanzig", "dreiundzwanzig").

#include <unicode/locid.h>
#include <unicode/rbnf.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace normwright::grammar::testing {

// Letters only, lower case (ASCII and the two-byte Latin letters): spaces, hyphens, soft hyphens
// and apostrophes go. `dropAnd`: the English "and" after "hundred", which ICU does not say.
inline std::string squashed(std::string_view words, bool dropAnd = false) {
  std::string text(words);
  if (dropAnd) {
    for (size_t at; (at = text.find(" and ")) != std::string::npos;) text.erase(at, 4);
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xAD) {
      ++i;  // soft hyphen
    } else if (c >= 0xC3 && c <= 0xC5 && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    }
  }
  return out;
}

// `ruleSet` such as "%spellout-numbering", "%spellout-cardinal-feminine", "%spellout-ordinal-r".
inline std::string spelledByIcu(const char* locale, int64_t n, const char* ruleSet) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
  if (U_FAILURE(status)) throw std::runtime_error("no spell-out rules for " + std::string(locale));
  format.setDefaultRuleSet(icu::UnicodeString(ruleSet), status);
  if (U_FAILURE(status)) throw std::runtime_error("no rule set " + std::string(ruleSet));
  icu::UnicodeString out;
  format.format(n, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

}  // namespace normwright::grammar::testing
