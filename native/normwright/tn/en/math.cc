#include "normwright/tn/en/math.h"

#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::math {
namespace {

std::optional<std::string_view> operator_word(std::string_view token) {
  if (token == "*") return "times";
  if (token == "+") return "plus";
  if (token == "-") return "minus";
  if (token == "/") return "divided by";
  if (token == "=") return "equals";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.find('=') == std::string_view::npos) return std::nullopt;
  std::string spaced;
  for (char c : trimmed) {
    if (c == '=' || c == '+' || c == '-' || c == '*' || c == '/') {
      spaced.push_back(' ');
      spaced.push_back(c);
      spaced.push_back(' ');
    } else {
      spaced.push_back(c);
    }
  }
  std::vector<std::string> readings;
  for (std::string_view token : text::split_white_space(spaced)) {
    if (const auto word = operator_word(token)) {
      readings.emplace_back(*word);
    } else if (text::all_ascii_digits(token)) {
      const auto value = text::parse_i64(token);
      if (!value) return std::nullopt;
      readings.push_back(number_to_words(*value));
    } else if (text::all_ascii_letters(token)) {
      readings.emplace_back(token);
    } else {
      return std::nullopt;
    }
  }
  return text::join(readings, " ");
}

}  // namespace normwright::tn::en::math
