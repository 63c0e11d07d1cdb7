#include "sonveil/tts/frontend/ssml/ssml_element_scanner.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace sonveil::ssml {
namespace scanner {

constexpr std::size_t npos = std::string_view::npos;

// The next occurrence of one byte at or after a position that only grows between calls; the
// text is searched once overall, however many elements start without ending.
class NextByte {
 public:
  NextByte(std::string_view text, char byte) : text_(text), byte_(byte) {}

  std::size_t from(std::size_t position) {
    if (searched_ && (found_ == npos || found_ >= position) && position >= searchedFrom_) return found_;
    searched_ = true;
    searchedFrom_ = position;
    found_ = position >= text_.size() ? npos : text_.find(byte_, position);
    return found_;
  }

 private:
  std::string_view text_;
  char byte_;
  bool searched_ = false;
  std::size_t searchedFrom_ = 0;
  std::size_t found_ = npos;
};

// Length of the name at `at`, compared without letter case, or 0 when it is not there. The long
// s folds to "s" like the ASCII letters fold to their lower case.
std::size_t nameAt(std::string_view text, std::size_t at, std::string_view name) {
  std::size_t i = at;
  for (char expected : name) {
    if (i >= text.size()) return 0;
    const char c = text[i];
    if (c == expected || (expected >= 'a' && expected <= 'z' && c == expected - 'a' + 'A')) {
      ++i;
    } else if (expected == 's' && c == '\xC5' && i + 1 < text.size() && text[i + 1] == '\xBF') {
      i += 2;  // U+017F
    } else {
      return 0;
    }
  }
  return i - at;
}

struct Scalar {
  char32_t value = 0;
  std::size_t length = 0;  // 0 at the end of the text
  bool valid = false;
};

Scalar scalarAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
  // Four bytes are the longest scalar: a window keeps the index within int32_t.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
  std::int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, i, length, c);
  return {c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), static_cast<std::size_t>(i), c >= 0};
}

bool isSpace(const Scalar& s) { return s.valid && u_hasBinaryProperty(static_cast<UChar32>(s.value), UCHAR_WHITE_SPACE); }

}  // namespace scanner

std::vector<ElementMatch> findElements(std::string_view text, std::string_view name) {
  using scanner::npos;
  std::vector<ElementMatch> found;
  scanner::NextByte nextOpen(text, '<');
  scanner::NextByte nextClose(text, '>');
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t begin = text.find('<', position);
    if (begin == npos) break;
    position = begin + 1;
    const std::size_t nameLength = scanner::nameAt(text, begin + 1, name);
    if (nameLength == 0) continue;

    // White space, then attributes up to the first ">"; when the white space runs right up to
    // the ">", its last scalar is the attribute text.
    std::size_t cursor = begin + 1 + nameLength;
    std::size_t lastSpace = npos;
    for (scanner::Scalar s = scanner::scalarAt(text, cursor); scanner::isSpace(s); s = scanner::scalarAt(text, cursor)) {
      lastSpace = cursor;
      cursor += s.length;
    }
    if (lastSpace == npos || cursor >= text.size()) continue;
    std::size_t attributesBegin = cursor;
    if (text[cursor] == '>') {
      if (lastSpace == begin + 1 + nameLength) continue;  // one white-space scalar and no attributes
      attributesBegin = lastSpace;
    }
    const std::size_t attributesEnd = nextClose.from(cursor);
    if (attributesEnd == npos) continue;

    const std::size_t contentBegin = attributesEnd + 1;
    const std::size_t contentEnd = nextOpen.from(contentBegin);
    if (contentEnd == npos || contentEnd + 1 >= text.size() || text[contentEnd + 1] != '/') continue;
    const std::size_t closingName = scanner::nameAt(text, contentEnd + 2, name);
    if (closingName == 0) continue;
    const std::size_t closingEnd = contentEnd + 2 + closingName;
    if (closingEnd >= text.size() || text[closingEnd] != '>') continue;

    found.push_back({begin, closingEnd + 1, attributesBegin, attributesEnd, contentBegin, contentEnd});
    position = closingEnd + 1;
  }
  return found;
}

}  // namespace sonveil::ssml
