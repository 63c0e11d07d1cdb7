#include "normwright/tn/en/decimal.h"

#include <array>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::decimal {
namespace {

struct Split {
  std::string_view number;
  std::string_view suffix;  // empty when there is none
};

// The word suffixes in the order they are tried, each with the least text length it needs.
struct WordSuffix {
  std::string_view word;
  std::size_t min_length;
};
constexpr std::array<WordSuffix, 6> kWordSuffixes = {{
    {"billion", 0}, {"million", 0}, {"trillion", 8},
    {"quadrillion", 11}, {"quintillion", 11}, {"thousand", 0},
}};

Split split_scale_suffix(std::string_view text) {
  for (const auto& [word, min_length] : kWordSuffixes) {
    if (text.size() < min_length || !text.ends_with(word)) continue;
    const std::string_view number = text::trim_white_space_end(text.substr(0, text.size() - word.size()));
    if (!number.empty()) return {number, word};
  }
  if (text.size() >= 2) {
    const char last = text.back();
    if ((last == 'K' || last == 'M' || last == 'B' || last == 'G' || last == 'T') &&
        text[text.size() - 2] == ' ') {
      const std::string_view number = text::trim_white_space_end(text.substr(0, text.size() - 2));
      if (!number.empty()) return {number, text.substr(text.size() - 1)};
    }
  }
  return {text, {}};
}

bool all_digits_or_empty(std::string_view text) {
  return text.empty() || text::all_ascii_digits(text);
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  const Split split = split_scale_suffix(text);
  const std::string_view number = split.number;

  std::string reading;
  const std::size_t dot = number.find('.');
  if (dot != std::string_view::npos) {
    const bool negative = dot != 0 && number.front() == '-';
    const std::string_view integer = number.substr(negative ? 1 : 0, dot - (negative ? 1 : 0));
    const std::string_view fraction = number.substr(dot + 1);
    if (!all_digits_or_empty(integer) || !text::all_ascii_digits(fraction)) return std::nullopt;
    reading = negative ? "minus " : "";
    if (integer.empty()) {
      reading += "point ";
    } else {
      const auto value = text::parse_i64(integer);
      if (!value) return std::nullopt;
      reading += number_to_words(*value) + " point ";
    }
    reading += spell_digits(fraction);
  } else {
    if (split.suffix.empty()) return std::nullopt;
    const bool negative = number.front() == '-';
    const std::string_view digits = number.substr(negative ? 1 : 0);
    if (!text::all_ascii_digits(digits)) return std::nullopt;
    const auto value = text::parse_i64(digits);
    if (!value) return std::nullopt;
    reading = (negative ? "minus " : "") + number_to_words(*value);
  }
  if (split.suffix.empty()) return reading;
  return reading + " " + std::string(split.suffix);
}

}  // namespace normwright::tn::en::decimal
