#pragma once

#include <string>

namespace platform {

// The one number format used in messages and event lines: the shortest decimal text that
// reads back to the same value, always with a fractional digit ("16000.0", "0.25", "-0.0").
// Magnitudes below 1e-4 (not zero) and from 1e16 up use exponent form with a signed,
// at-least-two-digit exponent ("1e-05", "1.5e+16"). Non-finite: "nan", "inf", "-inf".
// Always C locale.
std::string formatShortest(double value);

// Same rules with the shortest text that reads back to the same single-precision value.
std::string formatShortest(float value);

}  // namespace platform
