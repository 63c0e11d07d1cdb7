#include "normwright/tn/en/serial.h"

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::serial {
namespace {

std::optional<std::string_view> symbol_word(char32_t cp) {
  switch (cp) {
    case U'#': return "hash";
    case U'$': return "dollar";
    case U'%': return "percent";
    case U'&': return "and";
    case U'*': return "asterisk";
    case U'+': return "plus";
    case U'=': return "equals";
    case U'@': return "at";
    case U'\u00a3': return "pound";
    case U'\u00a5': return "yen";
    case U'\u20a9': return "won";
    case U'\u20ac': return "euro";
    default: return std::nullopt;
  }
}

void append_piece(std::string& output, std::string_view piece) {
  if (!output.empty() && output.back() != '-' && output.back() != '/') output.push_back(' ');
  output.append(piece);
}

std::string digit_run_reading(std::string_view run, bool segment_has_letters) {
  bool rest_zero = true;
  for (char c : run.substr(1)) rest_zero = rest_zero && c == '0';
  const bool as_number = run[0] != '0' && (segment_has_letters ? (run.size() <= 2 || rest_zero) : run.size() <= 4);
  // "A1" followed by twenty zeros has no 64-bit reading: its digits are read one by one.
  const auto value = as_number ? text::parse_i64(run) : std::nullopt;
  if (!value) return spell_digits(run);
  return number_to_words(*value);
}

// "F1", "Q2", "CO2": capitals and one final 0, 1 or 2 read better as a name.
bool is_capitals_and_low_digit(std::string_view text) {
  if (text.size() < 2) return false;
  const char last = text.back();
  if (last != '0' && last != '1' && last != '2') return false;
  for (char c : text.substr(0, text.size() - 1)) {
    if (!text::is_ascii_upper(c)) return false;
  }
  return true;
}

// "24/h": digits, a slash and one letter.
bool is_number_per_letter(std::string_view text) {
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && slash + 2 == text.size() &&
         text::all_ascii_digits(text.substr(0, slash)) && text::is_ascii_letter(text.back());
}

}  // namespace

bool render_segment(std::string_view segment, std::string& output) {
  bool has_letters = false;
  for (char c : segment) has_letters = has_letters || text::is_ascii_letter(c);
  for (std::size_t pos = 0; pos < segment.size();) {
    const char c = segment[pos];
    if (text::is_ascii_letter(c) || text::is_ascii_digit(c)) {
      const bool letters = text::is_ascii_letter(c);
      std::size_t end = pos;
      while (end < segment.size() &&
             (letters ? text::is_ascii_letter(segment[end]) : text::is_ascii_digit(segment[end]))) {
        ++end;
      }
      const std::string_view run = segment.substr(pos, end - pos);
      append_piece(output, letters ? std::string(run) : digit_run_reading(run, has_letters));
      pos = end;
      continue;
    }
    const text::CodePoint cp = text::decode_at(segment, pos);
    const auto word = symbol_word(cp.value);
    if (!word) return false;
    append_piece(output, *word);
    pos += cp.length;
  }
  return true;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  bool has_digit = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const text::CodePoint cp = text::decode_at(text, pos);
    const char32_t c = cp.value;
    const bool ascii_alnum = c < 0x80 && (text::is_ascii_letter(static_cast<char>(c)) || text::is_ascii_digit(static_cast<char>(c)));
    if (!ascii_alnum && c != U'-' && c != U'/' && !symbol_word(c)) return std::nullopt;
    has_digit = has_digit || (c >= U'0' && c <= U'9');
    pos += cp.length;
  }
  if (!has_digit || is_capitals_and_low_digit(text)) return std::nullopt;

  if (is_number_per_letter(text)) {
    const auto value = text::parse_i64(text.substr(0, text.size() - 2));
    if (!value) return std::nullopt;
    return text::concat(number_to_words(*value), " per ", std::string(1, text::ascii_upper(text.back())));
  }

  std::string output;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '-' && text[i] != '/') continue;
    if (!render_segment(text.substr(start, i - start), output)) return std::nullopt;
    if (i < text.size()) output.push_back(text[i]);
    start = i + 1;
  }
  if (output == text) return std::nullopt;
  return output;
}

}  // namespace normwright::tn::en::serial
