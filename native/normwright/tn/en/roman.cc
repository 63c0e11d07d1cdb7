#include "normwright/tn/en/roman.h"

#include <array>
#include <cstdint>

#include "normwright/text/unicode_text.h"
#include "normwright/tn/en/number_words.h"
#include "normwright/tn/en/ordinal.h"

namespace normwright::tn::en::roman {
namespace {

constexpr std::array<std::string_view, 6> ROMAN_SECTION_WORDS = {
    "part", "class", "paragraph", "chapter", "article", "section"};

int letter_value(char c) {
  switch (text::ascii_upper(c)) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

// Right to left: a letter at least as large as the largest so far adds, a smaller one
// subtracts. Non-canonical forms ("IIII", "IIX") are accepted.
std::optional<std::int64_t> numeral_value(std::string_view numeral) {
  std::int64_t total = 0;
  int largest = 0;
  for (auto it = numeral.rbegin(); it != numeral.rend(); ++it) {
    const int value = letter_value(*it);
    if (value == 0) return std::nullopt;
    if (value >= largest) {
      largest = value;
      if (__builtin_add_overflow(total, value, &total)) return std::nullopt;
    } else if (__builtin_sub_overflow(total, value, &total)) {
      return std::nullopt;
    }
  }
  return total;
}

bool is_name(std::string_view word) {
  if (word.size() < 2 || !text::is_ascii_upper(word[0])) return false;
  for (char c : word.substr(1)) {
    if (!text::is_ascii_lower(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  const std::size_t space = trimmed.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = trimmed.substr(0, space);
  const std::string_view numeral = text::trim_white_space(trimmed.substr(space + 1));
  if (numeral.empty()) return std::nullopt;
  const auto value = numeral_value(numeral);
  if (!value) return std::nullopt;

  const std::string lower = text::ascii_lower(word);
  for (std::string_view section : ROMAN_SECTION_WORDS) {
    if (lower == section) return std::string(word) + " " + number_to_words(*value);
  }
  if (numeral.size() >= 2 && is_name(word)) {
    return std::string(word) + " " + number_to_ordinal_words(*value);
  }
  return std::nullopt;
}

}  // namespace normwright::tn::en::roman
