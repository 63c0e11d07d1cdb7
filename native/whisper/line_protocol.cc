#include "whisper/line_protocol.h"

#include <array>
#include <limits>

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

namespace {

constexpr uint8_t kSkip = 0xFF;

const std::array<uint8_t, 256>& base64Table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kSkip);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) {
      t[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string unbase64(std::string_view text) {
  const auto& table = base64Table();
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t accumulator = 0;
  int bits = 0;
  for (const char ch : text) {
    const uint8_t value = table[static_cast<unsigned char>(ch)];
    if (value == kSkip) continue;
    accumulator = ((accumulator << 6) | value) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
    }
  }
  return out;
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
