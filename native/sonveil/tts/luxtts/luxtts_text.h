#pragma once

#include <string>
#include <string_view>

#include "sonveil/text/unicode_text.h"

namespace sonveil::luxtts {

// Calls `visit` with each non-empty line of the text. Lines end at LF, but a CR LF pair is one
// character that separates nothing: a file with CR LF line ends is one long line, as the
// resource formats define it.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t begin = 0;
  std::size_t search = 0;
  while (begin < text.size()) {
    std::size_t lf = text.find('\n', search);
    if (lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r') {
      search = lf + 1;
      continue;
    }
    if (lf == std::string_view::npos) lf = text.size();
    if (lf > begin) visit(text.substr(begin, lf - begin));
    begin = search = lf + 1;
  }
}

// The word with every "’" read as "'", as the lexicon keys are written.
inline std::string straightApostrophes(std::string_view word) {
  return unicode::replacingAll(std::string(word), "\u2019", "'");
}

inline bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace sonveil::luxtts
