#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text helpers shared by the normalization classes: code points, Unicode White_Space,
// trimming, splitting and full lower-casing. Malformed bytes read as U+FFFD one byte at a time,
// so no input makes a helper fail.
namespace normwright::text {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken by the code point in the text (1 to 4)
};

// The code point starting at byte `pos` (which must be < text.size()).
CodePoint decode_at(std::string_view text, std::size_t pos);

// The code point ending just before byte `end` (which must be > 0).
CodePoint decode_before(std::string_view text, std::size_t end);

// Unicode White_Space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000. ASCII is answered inline: the sentence functions ask
// for every character of every span they try.
bool is_non_ascii_white_space(char32_t cp);
inline bool is_white_space(char32_t cp) {
  return cp < 0x80 ? cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) : is_non_ascii_white_space(cp);
}

// An upper-case letter of any script (general category Lu).
bool is_upper_case_letter(char32_t cp);

std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
bool contains_white_space(std::string_view text);

// Words between runs of White_Space; no empty words.
std::vector<std::string_view> split_white_space(std::string_view text);
// How many words split_white_space gives, without making them.
std::size_t count_white_space_words(std::string_view text);

// Full Unicode lower-casing in the root locale ("İ" becomes "i̇", "ẞ" becomes "ß").
std::string to_lower_full(std::string_view text);

// Full lower-casing with a map back to the original: `source[i]` is the byte range of the
// original character that gave byte i of `lower`. Lower-casing may change byte lengths, so a
// position found in the lower-cased text is mapped through this before cutting the original.
struct MappedLower {
  struct Range {
    std::size_t begin;
    std::size_t end;
  };
  std::string lower;
  std::vector<Range> source;
  std::size_t original_size = 0;

  // Where the character that gives byte `lower_pos` of `lower` starts in the original; the
  // original's size for `lower_pos` == lower.size().
  std::size_t original_offset(std::size_t lower_pos) const {
    return lower_pos < source.size() ? source[lower_pos].begin : original_size;
  }
};
MappedLower to_lower_mapped(std::string_view text);

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_ascii_letter(char c) { return is_ascii_upper(c) || is_ascii_lower(c); }
inline char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c + 32) : c; }
inline char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 32) : c; }

// True for a non-empty text of ASCII digits only.
bool all_ascii_digits(std::string_view text);
// True for a non-empty text of ASCII letters only.
bool all_ascii_letters(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equals_ascii_ignore_case(std::string_view a, std::string_view b);

// Every occurrence of `from` (non-empty) replaced by `to`, scanning left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
std::string remove_char(std::string_view text, char c);

std::string join(const std::vector<std::string>& words, std::string_view separator);

// The parts written one after another.
template <typename... Parts>
std::string concat(const Parts&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

}  // namespace normwright::text
