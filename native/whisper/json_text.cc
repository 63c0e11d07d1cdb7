#include "whisper/json_text.h"

#include <cstdio>

#include "platform/base/utf8_text.h"

namespace pelk {

std::string json(std::string_view text) {
  const std::string mended = platform::mendUtf8(text);
  std::string out;
  out.reserve(mended.size() + 2);
  out.push_back('"');
  for (const char ch : mended) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace pelk
