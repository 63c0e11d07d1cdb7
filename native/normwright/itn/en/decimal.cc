#include "normwright/itn/en/decimal.h"

#include <array>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::decimal {

std::optional<std::string> parse_point_decimal(std::string_view text) {
  bool negative = false;
  if (text.starts_with("minus ")) {
    negative = true;
    text.remove_prefix(6);
  } else if (text.starts_with("negative ")) {
    negative = true;
    text.remove_prefix(9);
  }
  std::string integer;
  std::string_view digit_words;
  if (text.size() > 5 && text.starts_with("point ")) {
    digit_words = text.substr(6);
  } else {
    const std::size_t point = text.find(" point ");
    if (point == std::string_view::npos) return std::nullopt;
    const std::string_view integer_words = text.substr(0, point);
    digit_words = text.substr(point + 7);
    if (!integer_words.empty()) {
      const auto value = printable_i64(cardinal::words_to_number(integer_words));
      if (!value) return std::nullopt;
      integer = *value;
    }
  }
  std::string digits;
  for (std::string_view word : text::split_white_space(digit_words)) {
    if (const auto digit = cardinal::single_digit_char(word)) {
      digits.push_back(*digit);
      continue;
    }
    const auto value = cardinal::words_to_number(word);
    if (!value) return std::nullopt;
    digits += text::to_decimal(*value);
  }
  if (digits.empty()) return std::nullopt;
  return (negative ? "-" : "") + integer + "." + digits;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  const std::string lower = text::to_lower_full(trimmed);
  static constexpr std::array<std::string_view, 4> kScales = {"trillion", "billion", "million", "thousand"};
  for (std::string_view scale : kScales) {
    if (!std::string_view(lower).ends_with(scale)) continue;
    const std::string_view prefix =
        text::trim_white_space(std::string_view(lower).substr(0, lower.size() - scale.size()));
    const std::string scale_word = caller_case_tail(trimmed, scale);
    std::optional<std::string> number;
    if (prefix.find(" point ") != std::string_view::npos) {
      number = parse_point_decimal(prefix);
    } else {
      number = printable_i64(cardinal::scaled_words_to_number(prefix, *cardinal::scale_value(scale)));
    }
    if (number) return *number + " " + scale_word;
    break;
  }
  return parse_point_decimal(lower);
}

}  // namespace normwright::itn::en::decimal
