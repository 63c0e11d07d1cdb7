#include "normwright/grammar/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace normwright::grammar {
namespace {

// Decodes the character at `at`; its length in `length`, a negative code point when invalid.
UChar32 decodeAt(std::string_view text, size_t at, size_t& length) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  auto i = static_cast<int32_t>(at);
  UChar32 c;
  U8_NEXT(s, i, n, c);
  length = static_cast<size_t>(i) - at;
  return c;
}

}  // namespace

size_t whitespaceLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  // ASCII without a lookup: U+0009..U+000D and U+0020 are its only White_Space.
  if (const auto b = static_cast<unsigned char>(text[at]); b < 0x80) return b == 0x20 || (b >= 0x09 && b <= 0x0D) ? 1 : 0;
  size_t length = 0;
  const UChar32 c = decodeAt(text, at, length);
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) ? length : 0;
}

size_t ideographicStopLength(std::string_view text, size_t at) {
  for (const std::string_view mark : {"\xE3\x80\x82", "\xE3\x80\x81", "\xEF\xBC\x8C", "\xEF\xBC\x81",
                                      "\xEF\xBC\x9F", "\xEF\xBC\x9B"}) {
    if (text.substr(at, mark.size()) == mark) return mark.size();
  }
  return 0;
}

std::string_view trimWhitespace(std::string_view text) {
  size_t begin = 0;
  while (const size_t n = whitespaceLength(text, begin)) begin += n;
  size_t end = begin;
  size_t contentEnd = begin;
  while (end < text.size()) {
    if (const size_t n = whitespaceLength(text, end)) {
      end += n;
    } else {
      size_t length = 0;
      decodeAt(text, end, length);
      end += length;
      contentEnd = end;
    }
  }
  return text.substr(begin, contentEnd - begin);
}

bool isValidUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t length = 0;
    if (decodeAt(text, at, length) < 0) return false;
    at += length;
  }
  return true;
}

std::vector<std::string> splitCharacters(std::string_view text) {
  std::vector<std::string> out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t length = 0;
    const UChar32 c = decodeAt(text, at, length);
    if (c < 0) length = 1;
    out.emplace_back(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace normwright::grammar
