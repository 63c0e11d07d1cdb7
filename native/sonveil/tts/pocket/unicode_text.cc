#include "sonveil/tts/pocket/unicode_text.h"

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/common/icu_utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace sonveil::pocket {
namespace {

const icu::Normalizer2& nfcInstance() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || !n) throw std::runtime_error("ICU NFC normalizer unavailable");
  return *n;
}

const icu::Normalizer2& nfdInstance() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || !n) throw std::runtime_error("ICU NFD normalizer unavailable");
  return *n;
}

char32_t firstScalar(std::string_view grapheme) {
  std::u32string s = decodeUtf8(grapheme);
  return s.empty() ? U'\0' : s[0];
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0, n = text.size();
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (len == 0 || c > 0xF4 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t v = c & (0xFF >> (len + 1));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      v = (v << 6) | (p[i + k] & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(v);
    i += len;
  }
  return out;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) appendUtf8(c, out);
  return out;
}

bool isValidUtf8(std::span<const unsigned char> p) {
  size_t i = 0, n = p.size();
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (len == 0 || c > 0xF4 || i + len > n) return false;
    char32_t v = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      v = (v << 6) | (p[i + k] & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool isAlphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool isUppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool isNumeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool isBlankOrNewline(char32_t c) {
  return unicode::isBlank(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isRegexSpace(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == 0x0C || c == U'\r') return true;
  const int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_SPACE_SEPARATOR || t == U_LINE_SEPARATOR || t == U_PARAGRAPH_SEPARATOR;
}

bool characterIsLetter(std::string_view g) { return !g.empty() && isAlphabetic(firstScalar(g)); }
bool characterIsNumber(std::string_view g) { return !g.empty() && isNumeric(firstScalar(g)); }
bool characterIsWhitespace(std::string_view g) { return !g.empty() && unicode::isWhiteSpace(firstScalar(g)); }

bool characterIsUppercase(std::string_view g) {
  std::u32string s = decodeUtf8(g);
  if (s.empty()) return false;
  if (s.size() == 1 && isUppercase(s[0])) return true;
  bool cased = false;
  for (char32_t c : s)
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED)) cased = true;
  return cased && unicode::uppercased(g) == g;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = nfcInstance().normalize(toIcu(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return fromIcu(out);
}

std::string nfd(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = nfdInstance().normalize(toIcu(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return fromIcu(out);
}

void appendCanonicalDecomposition(char32_t c, std::u32string& out) {
  icu::UnicodeString mapping;
  if (c < 0xC0 || !nfdInstance().getDecomposition(static_cast<UChar32>(c), mapping)) {
    out.push_back(c);
    return;
  }
  for (int32_t i = 0; i < mapping.length();) {
    const UChar32 d = mapping.char32At(i);
    out.push_back(static_cast<char32_t>(d));
    i += U16_LENGTH(d);
  }
}

uint8_t combiningClass(char32_t c) { return c < 0x300 ? 0 : u_getCombiningClass(static_cast<UChar32>(c)); }

bool mayChangeUnderNfc(char32_t c) {
  if (c < 0x300) return false;
  // Characters that are composed already and never combine with a neighbour keep every
  // string made only of them in NFC.
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NFC_QUICK_CHECK) != UNORM_YES ||
         u_getCombiningClass(static_cast<UChar32>(c)) != 0;
}

std::vector<std::string> splitOmittingEmpty(std::string_view text, std::string_view separator) {
  std::vector<std::string> out;
  std::string current;
  for (const std::string& g : unicode::characters(text)) {
    if (g == separator) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += g;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace sonveil::pocket
