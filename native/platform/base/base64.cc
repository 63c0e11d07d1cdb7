#include "platform/base/base64.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr uint8_t kOutside = 0xFF;

const std::array<uint8_t, 256>& symbolValues() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kOutside);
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

Base64Decoded decodeBase64(std::string_view text, Base64Padding padding) {
  const auto& values = symbolValues();
  Base64Decoded decoded;
  decoded.bytes.reserve(text.size() / 4 * 3 + 3);
  uint32_t accumulator = 0;
  int bits = 0;
  size_t symbols = 0;
  for (const char ch : text) {
    if (ch == '=' && padding == Base64Padding::kEndsData) break;
    const uint8_t value = values[static_cast<unsigned char>(ch)];
    if (value == kOutside) continue;
    accumulator = ((accumulator << 6) | value) & 0xFFFFFF;
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      decoded.bytes.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
    }
  }
  decoded.danglingSymbol = symbols % 4 == 1;
  return decoded;
}

}  // namespace platform
