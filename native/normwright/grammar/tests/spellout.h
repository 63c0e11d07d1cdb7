#pragma once

// ICU's number spell-out rules: a reading of number words made apart from the grammars, for the
// tests to check the grammars' number words against.

#include <unicode/rbnf.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace normwright::grammar::testing {

// The words of `n` in `locale` by the rule set `ruleSet` ("%spellout-numbering",
// "%spellout-cardinal-feminine", ...), without the soft hyphens ICU puts inside long words.
inline std::string spellOut(const char* locale, const char* ruleSet, int64_t n) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
  if (U_SUCCESS(status)) format.setDefaultRuleSet(icu::UnicodeString::fromUTF8(ruleSet), status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("no spell-out rules ") + locale + " " + ruleSet);
  icu::UnicodeString out;
  format.format(static_cast<int64_t>(n), out);
  std::string text;
  out.toUTF8String(text);
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\xC2\xAD") == 0) {
      i += 2;
      continue;
    }
    plain += text[i++];
  }
  return plain;
}

// A fixed spread of numbers for generated cases: every number up to `dense`, then `count` more
// from a fixed pseudo-random sequence below `limit`, so that each run checks the same ones.
inline std::vector<int64_t> sampleNumbers(int64_t dense, int count, int64_t limit, uint64_t seed = 1) {
  std::vector<int64_t> out;
  for (int64_t n = 0; n <= dense; ++n) out.push_back(n);
  uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    out.push_back(static_cast<int64_t>((x >> 11) % static_cast<uint64_t>(limit)));
  }
  return out;
}

}  // namespace normwright::grammar::testing
