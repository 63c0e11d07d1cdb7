#include "whisper/line_protocol.h"

#include <limits>

#include "platform/base/base64.h"

namespace pelk {

std::vector<std::string> split(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string unbase64(std::string_view text) {
  return platform::decodeBase64(text, platform::Base64Padding::kSkipped).bytes;
}

int64_t parseId(std::string_view text) {
  size_t i = 0;
  // The C locale's white space, as atol skips it.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Accumulate toward the sign so that the most negative value is reachable exactly.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

std::vector<float> pcmToSamples(std::string_view bytes) {
  const size_t count = bytes.size() / 2;
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    const auto value = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    samples[i] = static_cast<float>(value) * (1.0f / 32768.0f);
  }
  return samples;
}

}  // namespace pelk
