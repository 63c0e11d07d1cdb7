#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sonveil::pocket {

// "[2, 1, 125, 16, 64]"
inline std::string bracketedList(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

// A number with two decimals, like "%.2f".
inline std::string twoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace sonveil::pocket
