#include "normwright/tn/en/telephone.h"

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::telephone {
namespace {

bool is_phone_separator(char c) {
  return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.';
}

std::vector<std::string_view> split_at_dashes(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return parts;
}

std::optional<std::string> vanity_reading(std::string_view text) {
  if (text.find('-') == std::string_view::npos) return std::nullopt;
  for (char c : text) {
    if (text::is_ascii_lower(c)) return std::nullopt;
  }
  const std::vector<std::string_view> parts = split_at_dashes(text);
  if (parts.size() < 3) return std::nullopt;
  bool has_digits = false;
  bool has_letters = false;
  for (std::string_view part : parts) {
    if (text::all_ascii_digits(part)) {
      has_digits = true;
    } else if (text::all_ascii_letters(part)) {
      has_letters = true;
    } else {
      return std::nullopt;
    }
  }
  if (!has_digits || !has_letters) return std::nullopt;

  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (text::all_ascii_digits(parts[i])) {
      const auto value = text::parse_i64(parts[i]);
      if (!value) return std::nullopt;
      out += number_to_words(*value);
      if (!last) out += ", ";
    } else {
      out += parts[i];
      if (!last) out += " ";
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) {
  std::vector<std::string> groups;
  std::string current;
  for (char c : text) {
    if (text::is_ascii_digit(c)) {
      current.push_back(c);
    } else if (is_phone_separator(c) && !current.empty()) {
      groups.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

std::string spell_digit_group(std::string_view group) { return spell_digits(group); }

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  if (auto vanity = vanity_reading(text)) return vanity;

  std::size_t digits = 0;
  bool has_separator = false;
  for (char c : text) {
    if (text::is_ascii_digit(c)) {
      ++digits;
    } else if (is_phone_separator(c)) {
      has_separator = true;
    } else if (c != '+') {
      return std::nullopt;
    }
  }
  if (digits < 7 || !has_separator) return std::nullopt;

  const bool plus = text.front() == '+';
  const std::vector<std::string> groups =
      split_phone_groups(plus ? text::trim_white_space_start(text.substr(1)) : text);
  if (groups.empty()) return std::nullopt;
  std::string out = plus ? "plus " : "";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) out += ", ";
    out += spell_digit_group(groups[i]);
  }
  return out;
}

}  // namespace normwright::tn::en::telephone
