#include "normwright/tn/en/fraction.h"

#include <cstdint>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"
#include "normwright/tn/en/ordinal.h"

namespace normwright::tn::en::fraction {
namespace {

bool is_ordinal_suffix_ignore_case(std::string_view two) {
  return text::equals_ascii_ignore_case(two, "st") || text::equals_ascii_ignore_case(two, "nd") ||
         text::equals_ascii_ignore_case(two, "rd") || text::equals_ascii_ignore_case(two, "th");
}

}  // namespace

std::optional<std::string> parse_simple(std::string_view input, bool in_mixed_number) {
  const std::size_t slash = input.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto numerator = text::parse_i64(text::trim_white_space(input.substr(0, slash)));
  if (!numerator) return std::nullopt;

  std::string_view denominator_text = text::trim_white_space(input.substr(slash + 1));
  if (denominator_text.size() >= 3) {
    const std::string_view digits = denominator_text.substr(0, denominator_text.size() - 2);
    if (is_ordinal_suffix_ignore_case(denominator_text.substr(denominator_text.size() - 2)) &&
        text::all_ascii_digits(digits)) {
      denominator_text = digits;  // "1/4th" is "1/4"
    }
  }
  const auto denominator = text::parse_i64(denominator_text);
  if (!denominator) return std::nullopt;

  const std::string top = number_to_words(*numerator);
  const bool singular = *numerator == 1;
  switch (*denominator) {
    case 1:
      return top + " over one";
    case 2:
      if (singular && in_mixed_number) return std::string("a half");
      return top + (singular ? " half" : " halves");
    case 3:
      return top + (singular ? " third" : " thirds");
    case 4:
      return top + (singular ? " quarter" : " quarters");
    default:
      return top + " " + number_to_ordinal_words(*denominator) + (singular ? "" : "s");
  }
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.find('/') == std::string_view::npos) return std::nullopt;
  const std::string text = text::replace_all(text::replace_all(trimmed, " /", "/"), "/ ", "/");

  const std::size_t space = text.find(' ');
  if (space == std::string::npos) return parse_simple(text, false);
  const auto whole = text::parse_i64(text::trim_white_space(std::string_view(text).substr(0, space)));
  if (!whole) return std::nullopt;
  const auto part = parse_simple(text::trim_white_space(std::string_view(text).substr(space + 1)), true);
  if (!part) return std::nullopt;
  return number_to_words(*whole) + " and " + *part;
}

}  // namespace normwright::tn::en::fraction
