#include "normwright/tn/en/cardinal.h"

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::cardinal {

std::optional<std::string> parse(std::string_view input) {
  std::string_view body = text::trim_white_space(input);
  if (body.empty()) return std::nullopt;
  const bool negative = body.front() == '-';
  if (negative) body.remove_prefix(1);

  bool has_digit = false;
  bool has_comma = false;
  for (char c : body) {
    if (text::is_ascii_digit(c)) {
      has_digit = true;
    } else if (c == ',') {
      has_comma = true;
    } else {
      return std::nullopt;
    }
  }
  if (!has_digit) return std::nullopt;
  const std::string digits = text::remove_char(body, ',');

  // Zero-led and long unpunctuated runs are codes or identifiers more often than amounts.
  if (!negative && !has_comma && digits.size() >= 2 && (digits[0] == '0' || digits.size() >= 5)) {
    return spell_digits(digits);
  }
  const auto value = text::parse_u128_digits(digits);
  if (!value) return std::nullopt;
  std::string words = number_to_words_and(*value);
  return negative ? "minus " + words : words;
}

}  // namespace normwright::tn::en::cardinal
