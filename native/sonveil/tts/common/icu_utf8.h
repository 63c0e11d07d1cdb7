#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace sonveil {

// UTF-8 into and out of ICU's UTF-16 strings.
inline icu::UnicodeString toIcu(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

inline std::string fromIcu(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace sonveil
