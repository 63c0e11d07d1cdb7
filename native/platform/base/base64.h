#pragma once

// Lenient base64 (standard alphabet) for texts written by other programs: characters outside the
// alphabet (line breaks, spaces, '-', '_') are skipped, and trailing bits that do not fill a byte
// are dropped.

#include <string>
#include <string_view>

namespace platform {

enum class Base64Padding {
  kSkipped,    // '=' is skipped like any other character outside the alphabet
  kEndsData,   // the first '=' ends the data
};

struct Base64Decoded {
  std::string bytes;
  // A last group of a single symbol: it cannot hold a byte, so the text was cut or is not base64.
  bool danglingSymbol = false;
};

Base64Decoded decodeBase64(std::string_view text, Base64Padding padding);

}  // namespace platform
