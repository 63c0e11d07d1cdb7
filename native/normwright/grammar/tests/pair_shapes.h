// Two numbers joined by a slash or a hyphen in shapes no fraction, range, date or score fits, and
// a month with its year: drawn alike for every language's tests, each saying what it expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar::testing {

struct NumberPair {
  int64_t first;
  int64_t second;
  std::string written;
};

// Slash pairs no writer means as a fraction: sizes one or two apart ("32/34", "39/40"), a first
// not below the second ("17/3", "5/2", "15/15", "2/0"), two or three digits over a number
// fractions are not counted in ("15/21", "287/300"). None is a day and a month past twelve, nor
// two shares of a hundred.
inline std::vector<NumberPair> unmeantSlashPairs(CasePicker& pick, int count) {
  std::vector<NumberPair> out;
  while (static_cast<int>(out.size()) < count) {
    int64_t a = 0, b = 0;
    switch (out.size() % 4) {
      case 0: a = pick(24, 58), b = a + pick(1, 2); break;
      case 1: b = pick(0, 40), a = b + pick(0, 60); break;
      case 2: a = pick(13, 98), b = pick(static_cast<int>(a) + 1, 99); break;
      default: a = pick(100, 998), b = pick(static_cast<int>(a) + 1, 999); break;
    }
    const bool counted = b == 10 || b == 11 || b == 12 || b == 16 || b == 100 || b == 1000;
    if (a == 0 || counted || a + b == 100 || (a == 24 && b == 7) || (a <= 12 && b >= 13 && b <= 31)) continue;
    out.push_back({a, b, std::to_string(a) + "/" + std::to_string(b)});
  }
  return out;
}

// Hyphen pairs no range fits: a second number that falls below the first, or is shorter
// ("458120-3", "554-102", "31-12"), one as long led by another digit than the first's; two
// groups of four are drawn apart.
inline std::vector<NumberPair> fallingHyphenPairs(CasePicker& pick, int count) {
  std::vector<NumberPair> out;
  while (static_cast<int>(out.size()) < count) {
    const int digits = pick(2, 6);
    int64_t a = pick(1, 9);
    for (int d = 1; d < digits; ++d) a = a * 10 + pick(0, 9);
    const int64_t b = out.size() % 2 ? pick(1, 9) : pick(1, static_cast<int>(a - 1));
    const std::string first = std::to_string(a), second = std::to_string(b);
    if (second.size() == first.size() && second[0] == first[0]) continue;
    if (first.size() + second.size() > 7 || (first.size() == 4 && second.size() == 4)) continue;
    out.push_back({a, b, first + "-" + second});
  }
  return out;
}

// Two groups of four digits that span no years ("1234-5678", an ISSN, a card's groups).
inline std::vector<NumberPair> fourAndFour(CasePicker& pick, int count) {
  std::vector<NumberPair> out;
  while (static_cast<int>(out.size()) < count) {
    const int64_t a = pick(1000, 9999), b = pick(1000, 9999);
    if (a <= 2099 && b <= 2099) continue;
    out.push_back({a, b, std::to_string(a) + "-" + std::to_string(b)});
  }
  return out;
}

// A month of two digits and a year of four ("09/2026"), or a zero-led month and a year of two
// past twelve ("05/26").
inline std::vector<NumberPair> monthsAndYears(CasePicker& pick, int count) {
  std::vector<NumberPair> out;
  for (int i = 0; i < count; ++i) {
    const bool full = i % 3 != 2;
    const int64_t m = full ? pick(1, 12) : pick(1, 9);
    const int64_t y = full ? pick(1950, 2099) : pick(13, 99);
    out.push_back({m, y, (m < 10 ? "0" : "") + std::to_string(m) + "/" + std::to_string(y)});
  }
  return out;
}

}  // namespace normwright::grammar::testing
