#pragma once

// A property over generated mixtures of a language's written tokens (signs, digits with every
// grouping, decimals, units and currency signs, brackets and quotes, marks) between made-up words:
// whatever the grammar reads, it reads every digit (none is left in the output), keeps every word
// between the tokens in its order, and never says a token's reading twice in a row.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar::testing {

struct MixtureParts {
  std::vector<std::string> signs;      // "", "-", "+", ...
  std::vector<std::string> groupings;  // thousands separators: ".", " ", "\u00a0", ...
  std::string decimalMark;             // "," or "."
  std::vector<std::string> units;      // units and currency signs written after a number
  std::vector<std::string> before;     // currency signs written before a number
  std::vector<std::pair<std::string, std::string>> wrappers;  // brackets and quotes
  std::vector<std::string> marks;      // marks after a token: ",", ".", ";", " –", "…"
};

inline std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// `normalize` is the language's entry point; `count` sentences of three to six tokens each.
inline void checkMixtures(const char* language, std::string (*normalize)(std::string_view), const MixtureParts& parts,
                          int count) {
  static const std::vector<std::string> kFillers = {"zorp", "quib", "flen", "trask", "vomu", "pelk", "dranx", "sorvi"};
  uint64_t x = 0x9E3779B97F4A7C15ull;
  const auto next = [&x](uint64_t bound) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return (x >> 33) % bound;
  };
  int checked = 0, failed = 0;
  for (int s = 0; s < count; ++s) {
    std::string text;
    const size_t tokens = 3 + next(4);
    for (size_t t = 0; t < tokens; ++t) {
      std::string digits = std::to_string(1 + next(9));
      for (uint64_t d = next(8); d > 0; --d) digits += static_cast<char>('0' + next(10));
      std::string number;
      const std::string& grouping = parts.groupings[next(parts.groupings.size())];
      const bool group = digits.size() > 4 && next(2) == 0;
      for (size_t i = 0; i < digits.size(); ++i) {
        if (group && i > 0 && (digits.size() - i) % 3 == 0) number += grouping;
        number += digits[i];
      }
      if (next(3) == 0) number += parts.decimalMark + std::to_string(next(100));
      // A sign goes before a currency sign written first ("-€5", "-5 €").
      const std::string& sign = parts.signs[next(parts.signs.size())];
      std::string token = sign + number;
      switch (next(4)) {
        case 0: token = sign + parts.before[next(parts.before.size())] + number; break;
        case 1: token += (next(2) ? " " : "\u00a0") + parts.units[next(parts.units.size())]; break;
        default: break;
      }
      if (next(3) == 0) {
        const auto& [open, close] = parts.wrappers[next(parts.wrappers.size())];
        token = open + token + close;
      }
      if (next(3) == 0) token += parts.marks[next(parts.marks.size())];
      text += kFillers[t % kFillers.size()] + " " + token + " ";
    }
    text += kFillers[tokens % kFillers.size()];

    const std::string got = normalize(text);
    ++checked;
    bool ok = got.find_first_of("0123456789") == std::string::npos;
    // The fillers in order, and between two of them no reading said twice in a row.
    const std::vector<std::string> words = wordsOf(got);
    size_t at = 0;
    std::vector<size_t> places;
    for (size_t t = 0; t <= tokens && ok; ++t) {
      while (at < words.size() && words[at] != kFillers[t % kFillers.size()]) ++at;
      ok = at < words.size();
      places.push_back(at++);
    }
    for (size_t t = 0; ok && t + 1 < places.size(); ++t) {
      const size_t length = places[t + 1] - places[t] - 1;
      if (length == 0 || length % 2 != 0) continue;
      bool doubled = true;
      for (size_t i = 0; i < length / 2 && doubled; ++i)
        doubled = words[places[t] + 1 + i] == words[places[t] + 1 + length / 2 + i];
      ok = !doubled;
    }
    if (!ok) {
      ++failed;
      ADD_FAILURE() << language << " mixture: " << text << "\n  got: " << got;
    }
  }
  std::printf("%s mixtures %d checked, %d wrong\n", language, checked, failed);
}

}  // namespace normwright::grammar::testing
