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
#include <vector>

namespace normwright::grammar::testing {

// A number written with `separator` between its groups of three digits ("1,234,567").
inline std::string groupedThousands(int64_t n, std::string_view separator = ",") {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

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

// The same words without the soft hyphens ICU puts inside long words.
inline std::string spellOut(const char* locale, const char* ruleSet, int64_t n) {
  const std::string text = spelledByIcu(locale, n, ruleSet);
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

// Chains of three to five groups of one to six digits joined by hyphens ("978-3-16-148410-0"),
// each written with its digits; the first group never of four digits, so that none is a date
// written year first.
inline std::vector<std::string> dashedChains(int count, uint64_t seed = 1) {
  std::vector<std::string> out;
  uint64_t x = seed;
  const auto next = [&](uint64_t bound) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return (x >> 11) % bound;
  };
  for (int i = 0; i < count; ++i) {
    const uint64_t groups = 3 + next(3);
    std::string chain;
    for (uint64_t g = 0; g < groups; ++g) {
      uint64_t digits = 1 + next(6);
      if (g == 0 && digits == 4) digits = 3;
      if (g > 0) chain += '-';
      for (uint64_t d = 0; d < digits; ++d) chain += static_cast<char>('0' + next(10));
    }
    out.push_back(chain);
  }
  return out;
}

// The digits of `text` one by one in `digitWords` (0 to 9), everything else left out.
inline std::string digitsSaid(std::string_view text, const std::vector<std::string>& digitWords) {
  std::string out;
  for (const char c : text) {
    if (c >= '0' && c <= '9') out += digitWords[static_cast<size_t>(c - '0')];
  }
  return out;
}

// A whole number written plain in thirteen digits or more, not ending in six zeros, is an
// identifier's run: its digits said one by one in `digitWords`, spaced; empty for any other.
inline std::string identifierRunSaid(const std::string& written, const std::vector<std::string>& digitWords) {
  if (written.size() < 13 || written[0] == '0' || written.find_first_not_of("0123456789") != std::string::npos ||
      written.compare(written.size() - 6, 6, "000000") == 0)
    return "";
  std::string out;
  for (const char c : written) out += (out.empty() ? "" : " ") + digitWords[static_cast<size_t>(c - '0')];
  return out;
}

// The letters of a label one by one, spaced, as an address spells them (Latin letters with accents
// are two bytes).
inline std::string spelledLetters(std::string_view name) {
  std::string spelled;
  for (size_t i = 0; i < name.size();) {
    const size_t len = static_cast<unsigned char>(name[i]) >= 0xC0 ? 2 : 1;
    spelled += (spelled.empty() ? "" : " ") + std::string(name.substr(i, len));
    i += len;
  }
  return spelled;
}

// A repeatable draw of whole numbers from `least` to `most`, the same on every machine: the values
// of generated cases.
struct CasePicker {
  uint64_t x;
  int operator()(int least, int most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int>((x >> 33) % static_cast<uint64_t>(most - least + 1));
  }
};

// A run of `least` to `most` digits drawn from the generator `x` (advanced), as codes have them.
inline std::string randomDigits(uint64_t& x, int least, int most) {
  x = x * 6364136223846793005ull + 1442695040888963407ull;
  std::string out;
  const int count = least + static_cast<int>((x >> 35) % static_cast<uint64_t>(most - least + 1));
  for (int d = 0; d < count; ++d) out += static_cast<char>('0' + (x >> (2 * d + 3)) % 10);
  return out;
}

// The digits after a decimal comma as fr/es say them: up to three as one number after their
// leading zeros, longer ones in pairs ("07" is "zero seven").
template <typename Cardinal>
std::string spokenDecimalDigits(const std::string& digits, const std::string& zero, const Cardinal& cardinal) {
  std::string out;
  if (digits.size() <= 3) {
    size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0') out += (out.empty() ? "" : " ") + zero, ++zeros;
    if (zeros < digits.size()) out += (out.empty() ? "" : " ") + cardinal(std::stoll(digits.substr(zeros)));
    return out;
  }
  for (size_t i = 0; i < digits.size(); i += 2) {
    const std::string piece = digits.substr(i, 2);
    if (!out.empty()) out += ' ';
    if (piece.size() == 2 && piece[0] == '0') out += zero + " " + cardinal(piece[1] - '0');
    else out += cardinal(std::stoll(piece));
  }
  return out;
}

}  // namespace normwright::grammar::testing
