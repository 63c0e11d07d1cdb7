#pragma once

#include <optional>
#include <string>

namespace sonveil {

// The whole text as the C library reads a float in the C locale (decimal, hexadecimal, inf and
// nan forms), whatever locale the process runs in. None for an empty text, a leading blank or
// anything after the number.
std::optional<float> wholeCFloat(const std::string& text);

}  // namespace sonveil
