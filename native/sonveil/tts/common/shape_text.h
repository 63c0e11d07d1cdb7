#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonveil {

// A shape (or any list of integers) as the engines print it in errors: "[2, 1, 125]".
inline std::string shapeText(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

}  // namespace sonveil
