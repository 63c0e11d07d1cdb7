#include "sonveil/text/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sonveil::unicode {
namespace {

icu::UnicodeString toIcu(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string fromIcu(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string normalized(std::string_view utf8, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = instance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalizer unavailable");
  icu::UnicodeString out = n->normalize(toIcu(utf8), status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalization failed");
  return fromIcu(out);
}

}  // namespace

std::u32string scalars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto len = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::size_t scalarCount(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto len = static_cast<int32_t>(utf8.size());
  std::size_t n = 0;
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    ++n;
  }
  return n;
}

char32_t firstScalar(std::string_view utf8) {
  if (utf8.empty()) return 0;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, static_cast<int32_t>(utf8.size()), c);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

void appendUtf8(std::string& out, char32_t scalar) {
  uint8_t buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, static_cast<UChar32>(scalar), error);
  if (error) {
    out += "\xEF\xBF\xBD";
    return;
  }
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::string utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) appendUtf8(out, c);
  return out;
}

std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  if (utf8.empty()) return out;
  // ASCII without a carriage return has one character per byte: no iterator needed.
  if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\r'; })) {
    out.reserve(utf8.size());
    for (char c : utf8) out.emplace_back(1, c);
    return out;
  }
  const icu::UnicodeString text = toIcu(utf8);
  // Creating an iterator costs far more than splitting a short text: keep one per thread.
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  if (!iterator) {
    UErrorCode status = U_ZERO_ERROR;
    iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      iterator.reset();
      throw std::runtime_error("ICU character break iterator unavailable");
    }
  }
  icu::BreakIterator* it = iterator.get();
  it->setText(text);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    out.push_back(fromIcu(text.tempSubStringBetween(start, end)));
  }
  return out;
}

std::string lowercased(std::string_view utf8) {
  icu::UnicodeString s = toIcu(utf8);
  s.toLower(icu::Locale::getRoot());
  return fromIcu(s);
}

std::string uppercased(std::string_view utf8) {
  icu::UnicodeString s = toIcu(utf8);
  s.toUpper(icu::Locale::getRoot());
  return fromIcu(s);
}

std::string nfc(std::string_view utf8) { return normalized(utf8, &icu::Normalizer2::getNFCInstance); }
std::string nfd(std::string_view utf8) { return normalized(utf8, &icu::Normalizer2::getNFDInstance); }
std::string nfkc(std::string_view utf8) { return normalized(utf8, &icu::Normalizer2::getNFKCInstance); }
std::string nfkd(std::string_view utf8) { return normalized(utf8, &icu::Normalizer2::getNFKDInstance); }

bool canonicallyEquals(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

bool hasCanonicalPrefix(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return true;
  const std::vector<std::string> t = characters(nfc(text));
  const std::vector<std::string> p = characters(nfc(prefix));
  return p.size() <= t.size() && std::equal(p.begin(), p.end(), t.begin());
}

bool isWhiteSpace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool isLetter(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0; }

bool isNumber(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

bool isPunctuation(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0; }

bool isSymbol(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_S_MASK) != 0; }

bool isBlank(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

bool isDecimalNumeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) == U_NT_DECIMAL;
}

std::string trimmingWhiteSpace(std::string_view utf8) { return trimming(utf8, isWhiteSpace); }

std::string trimmingBlanks(std::string_view utf8) { return trimming(utf8, isBlank); }

std::string validUtf8(std::string_view utf8) {
  return isValidUtf8(utf8) ? std::string(utf8) : unicode::utf8(scalars(utf8));
}

bool isValidUtf8(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto len = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) return false;
  }
  return true;
}

std::string droppingLastCharacter(std::string_view utf8) {
  std::vector<std::string> chars = characters(utf8);
  if (!chars.empty()) chars.pop_back();
  std::string out;
  for (const auto& c : chars) out += c;
  return out;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find(separator, pos), text.size());
    if (end > pos) pieces.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return pieces;
}

}  // namespace sonveil::unicode
