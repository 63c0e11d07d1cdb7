#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace sonveil::vocab_unicode {
namespace {

int8_t category(char32_t c) { return static_cast<int8_t>(u_charType(static_cast<UChar32>(c))); }

uint32_t categoryMask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }

template <typename Keep>
std::string trimming(std::string_view utf8, Keep isTrimmed) {
  size_t begin = 0;
  while (begin < utf8.size()) {
    size_t length = 0;
    if (!isTrimmed(scalarAt(utf8, begin, &length))) break;
    begin += length;
  }
  size_t end = utf8.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    int32_t i = static_cast<int32_t>(end);
    UChar32 c;
    U8_PREV(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int32_t>(begin), i, c);
    if (!isTrimmed(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c))) break;
    end = static_cast<size_t>(i);
  }
  return std::string(utf8.substr(begin, end - begin));
}

// Plain ASCII but CR (which joins a following LF) is one character per byte.
bool isOneCharacterPerByte(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> characterBoundaries(std::string_view utf8) {
  std::vector<std::size_t> out{0};
  if (utf8.empty()) return out;
  if (isOneCharacterPerByte(utf8)) {
    for (std::size_t i = 1; i <= utf8.size(); ++i) out.push_back(i);
    return out;
  }
  // Making an iterator costs far more than splitting a word, and the rescoring measures words once
  // per vocabulary term: one iterator per thread, given each text in turn.
  thread_local std::unique_ptr<icu::BreakIterator> it;
  UErrorCode status = U_ZERO_ERROR;
  if (!it) {
    it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
  }
  UText* text = it ? utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status) : nullptr;
  if (!it || U_FAILURE(status)) {
    if (text) utext_close(text);
    throw std::runtime_error("ICU character iterator unavailable");
  }
  it->setText(text, status);
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
    out.push_back(static_cast<std::size_t>(end));
  }
  utext_close(text);
  if (out.back() != utf8.size()) out.push_back(utf8.size());
  return out;
}

std::vector<std::string> characters(std::string_view utf8) {
  const auto bounds = characterBoundaries(utf8);
  std::vector<std::string> out;
  out.reserve(bounds.size() - 1);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) out.emplace_back(utf8.substr(bounds[i], bounds[i + 1] - bounds[i]));
  return out;
}

std::size_t characterCount(std::string_view utf8) {
  return isOneCharacterPerByte(utf8) ? utf8.size() : characterBoundaries(utf8).size() - 1;
}

char32_t scalarAt(std::string_view utf8, std::size_t pos, std::size_t* length) {
  int32_t i = static_cast<int32_t>(pos);
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, static_cast<int32_t>(utf8.size()), c);
  if (length) *length = static_cast<std::size_t>(i) - pos;
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::string foldingDiacritics(std::string_view utf8) {
  std::string kept;
  for (char32_t c : scalars(nfd(utf8))) {
    if (category(c) != U_NON_SPACING_MARK) appendUtf8(kept, c);
  }
  return nfc(kept);
}

bool isMark(char32_t c) { return (categoryMask(c) & U_GC_M_MASK) != 0; }
bool isDecimalDigit(char32_t c) { return category(c) == U_DECIMAL_DIGIT_NUMBER; }
bool isControlOrFormat(char32_t c) { return (categoryMask(c) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0; }
bool isSpaceSeparator(char32_t c) { return category(c) == U_SPACE_SEPARATOR; }
bool isUppercaseLetter(char32_t c) { return (categoryMask(c) & (U_GC_LU_MASK | U_GC_LT_MASK)) != 0; }
bool isLowercaseLetter(char32_t c) { return category(c) == U_LOWERCASE_LETTER; }
bool isCombiningMark(char32_t c) { return isMark(c); }
bool isMathOrCurrencySymbol(char32_t c) { return (categoryMask(c) & (U_GC_SM_MASK | U_GC_SC_MASK)) != 0; }

bool characterIsLetterOrNumber(std::string_view character) {
  if (character.empty()) return false;
  const char32_t first = scalarAt(character, 0);
  return isLetter(first) || isNumber(first);
}

std::string trimmingBlanks(std::string_view utf8) {
  return trimming(utf8, [](char32_t c) { return c == U'\t' || isSpaceSeparator(c); });
}

}  // namespace sonveil::vocab_unicode
