#include "sonveil/asr/common/fixed_format.h"

#include <charconv>
#include <cstdio>

namespace sonveil {

std::string formatFixed(double value, int precision) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace sonveil
