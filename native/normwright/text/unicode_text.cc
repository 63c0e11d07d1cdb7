#include "normwright/text/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace normwright::text {
namespace {

constexpr CodePoint kMalformed{0xFFFD, 1};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

CodePoint decode_at(std::string_view text, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    return kMalformed;
  }
  if (pos + length > text.size()) return kMalformed;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b)) return kMalformed;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kMalformed;
  return {value, length};
}

CodePoint decode_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  for (std::size_t back = 1; back < 4 && start > 0 &&
                             is_continuation(static_cast<unsigned char>(text[start]));
       ++back) {
    --start;
  }
  const CodePoint cp = decode_at(text, start);
  if (start + cp.length == end) return cp;
  return kMalformed;
}

bool is_non_ascii_white_space(char32_t cp) {
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

bool is_upper_case_letter(char32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) == U_UPPERCASE_LETTER;
}

std::string_view trim_white_space_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    const CodePoint cp = b < 0x80 ? CodePoint{b, 1} : decode_at(text, pos);
    if (!is_white_space(cp.value)) break;
    pos += cp.length;
  }
  return text.substr(pos);
}

std::string_view trim_white_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto b = static_cast<unsigned char>(text[end - 1]);
    const CodePoint cp = b < 0x80 ? CodePoint{b, 1} : decode_before(text, end);
    if (!is_white_space(cp.value)) break;
    end -= cp.length;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

bool contains_white_space(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_at(text, pos);
    if (is_white_space(cp.value)) return true;
    pos += cp.length;
  }
  return false;
}

namespace {

// The code point at `pos`, ASCII without a call: most text the classes read is ASCII.
CodePoint code_point_at(std::string_view text, std::size_t pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  return b < 0x80 ? CodePoint{b, 1} : decode_at(text, pos);
}

}  // namespace

std::size_t count_white_space_words(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = code_point_at(text, pos);
    const bool white = is_white_space(cp.value);
    if (!white && !inWord) ++words;
    inWord = !white;
    pos += cp.length;
  }
  return words;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const CodePoint cp = code_point_at(text, pos);
    if (is_white_space(cp.value)) {
      if (start != std::string_view::npos) {
        words.push_back(text.substr(start, pos - start));
        start = std::string_view::npos;
      }
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += cp.length;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::string to_lower_full(std::string_view text) {
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return ascii_lower(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

MappedLower to_lower_mapped(std::string_view text) {
  MappedLower out;
  out.original_size = text.size();
  out.lower.reserve(text.size());
  out.source.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out.lower.push_back(ascii_lower(text[pos]));
      out.source.push_back({pos, pos + 1});
      ++pos;
      continue;
    }
    const CodePoint cp = decode_at(text, pos);
    const std::size_t before = out.lower.size();
    if (cp.value < 0x80) {
      out.lower.push_back(ascii_lower(static_cast<char>(cp.value)));
    } else {
      out.lower += to_lower_full(text.substr(pos, cp.length));
    }
    out.source.insert(out.source.end(), out.lower.size() - before, {pos, pos + cp.length});
    pos += cp.length;
  }
  return out;
}

bool all_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

bool all_ascii_letters(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_ascii_letter(c)) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos || from.empty()) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string remove_char(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c) out.push_back(ch);
  }
  return out;
}

std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(words[i]);
  }
  return out;
}

}  // namespace normwright::text
