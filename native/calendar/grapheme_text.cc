#include "calendar/grapheme_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace orvik::calendar {

std::string graphemePrefix(const std::string& utf8, std::size_t limit) {
  // Short texts need no break analysis: every character is at least one byte.
  if (utf8.size() <= limit) return utf8;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::string result;
  if (U_FAILURE(status)) {
    // Without break rules, fall back to whole code points.
    int32_t end = text.moveIndex32(0, static_cast<int32_t>(limit));
    text.tempSubString(0, end).toUTF8String(result);
    return result;
  }
  it->setText(text);
  int32_t end = it->first();
  for (std::size_t count = 0; count < limit; ++count) {
    const int32_t next = it->next();
    if (next == icu::BreakIterator::DONE) break;
    end = next;
  }
  text.tempSubString(0, end).toUTF8String(result);
  return result;
}

}  // namespace orvik::calendar
