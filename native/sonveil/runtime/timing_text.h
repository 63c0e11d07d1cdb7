#pragma once

#include <chrono>
#include <string>

namespace sonveil {

// Seconds elapsed on the steady clock since `start`.
double secondsSince(std::chrono::steady_clock::time_point start);

// printf("%.*f") text of `value` with `decimals` digits after the point (for log lines).
std::string decimalText(double value, int decimals);

// Milliseconds elapsed on the steady clock since `start`.
double millisecondsSince(std::chrono::steady_clock::time_point start);

}  // namespace sonveil
