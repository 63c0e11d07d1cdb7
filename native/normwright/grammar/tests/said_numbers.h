// How the English and Hindi tests say a number, shared by their test files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar::testing {

namespace english {
inline std::string words(int64_t n) { return spacedWords(spelledByIcu("en", n, "%spellout-numbering")); }
// Amounts and measures say "and" after a hundred followed by more.
inline std::string withAnd(int64_t n) {
  std::string w = words(n);
  const size_t at = w.find("hundred ");
  if (at != std::string::npos) w.insert(at + 8, "and ");
  return w;
}
inline std::string year(int y) { return spacedWords(spelledByIcu("en", y, "%spellout-numbering-year")); }
}  // namespace english

namespace hindi {
// ICU's Hindi words, in the spellings the conventions use.
inline std::string words(int64_t n) {
  std::string text = spellOut("hi", "%spellout-numbering", n);
  for (const auto& [icu, said] : {std::pair<std::string, std::string>{"पन्द्रह", "पंद्रह"}, {"उनासी", "उन्यासी"}}) {
    for (size_t at; (at = text.find(icu)) != std::string::npos;) text.replace(at, icu.size(), said);
  }
  return text;
}
// Latin capitals said by their names, spaced: "NPK" एन पी के.
inline std::string capitals(const std::string& written) {
  static const char* const kNames[] = {"ए",  "बी", "सी", "डी", "ई",  "एफ",    "जी",   "एच", "आई", "जे",  "के", "एल", "एम",
                                       "एन", "ओ",  "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};
  std::string out;
  for (char c : written) out += (out.empty() ? "" : " ") + std::string(kNames[c - 'A']);
  return out;
}
}  // namespace hindi

}  // namespace normwright::grammar::testing
