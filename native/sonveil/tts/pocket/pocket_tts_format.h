#pragma once

#include <cstdint>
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

}  // namespace sonveil::pocket
