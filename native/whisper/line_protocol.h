#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// Pieces between single-character delimiters, empty ones included; an empty text has none.
std::vector<std::string> split(std::string_view text, char delimiter);

// Lenient base64: bytes outside the standard alphabet ('=', white space, '-', '_' ...) are
// skipped and trailing bits that do not fill a byte are dropped. Never fails.
std::string unbase64(std::string_view text);

// Parses like atol (leading white space, sign, digits up to the first other character, none
// gives 0) but saturates at the int64 limits instead of overflowing.
int64_t parseId(std::string_view text);

// Signed 16-bit little-endian PCM to floats in [-1, 1); an odd last byte is ignored.
std::vector<float> pcmToSamples(std::string_view bytes);

}  // namespace pelk
