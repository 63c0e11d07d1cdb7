#pragma once

// Two numbers joined by a slash, and what a listener takes them for: a fraction only where a
// writer means one (a numerator below its denominator, and a usual denominator or a numerator of
// one digit), a month and its year, a month and a day; anything else ("32/34", "17/3") two numbers
// with the slash said. Generators draw fractions and pairs of that shape for every language.

#include <cstdint>
#include <string>

namespace normwright::grammar::testing {

inline bool usualDenominator(int64_t d) {
  return (d >= 2 && d <= 12) || d == 16 || d == 32 || d == 64 || d == 100 || d == 1000;
}

// Whether "a/b" (whole numbers, no leading zeros) is a fraction a writer means.
inline bool meantFraction(int64_t a, int64_t b) {
  if (a <= 9 && b <= 9) return b >= a && b >= 1;
  // A year after a month is its year ("1/2026").
  if (a <= 9 && b >= 1900 && b <= 2099) return false;
  return a < b && (a <= 9 || usualDenominator(b)) && b <= 9999;
}

// A numerator drawn for `denominator` made one a writer means: a digit where the denominator is
// not a usual one.
inline int64_t meantNumerator(int64_t numerator, int64_t denominator) {
  return numerator >= 10 && !usualDenominator(denominator) ? numerator % 9 + 1 : numerator;
}

// What "a/b" is when no fraction: a month and a day, or two numbers.
enum class SlashPair { kFraction, kMonthDay, kMonthYear, kNumbers };

inline SlashPair slashPairKind(int64_t a, int64_t b, bool bZeroLed = false) {
  if (!bZeroLed && meantFraction(a, b)) return SlashPair::kFraction;
  if (a >= 1 && a <= 12 && b >= 1900 && b <= 2099) return SlashPair::kMonthYear;
  if (a >= 1 && a <= 12 && b >= 1 && b <= 31) return SlashPair::kMonthDay;
  return SlashPair::kNumbers;
}

}  // namespace normwright::grammar::testing
