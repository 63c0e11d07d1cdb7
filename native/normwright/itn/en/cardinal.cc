#include "normwright/itn/en/cardinal.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::cardinal {
namespace {

using text::checked_add;
using text::checked_mul;

template <typename Value>
using WordTable = std::unordered_map<std::string_view, Value>;

const WordTable<std::int64_t>& ONES() {
  static const WordTable<std::int64_t> table = {
      {"zero", 0},      {"one", 1},        {"two", 2},        {"three", 3},      {"four", 4},
      {"five", 5},      {"six", 6},        {"seven", 7},      {"eight", 8},      {"nine", 9},
      {"ten", 10},      {"eleven", 11},    {"twelve", 12},    {"thirteen", 13},  {"fourteen", 14},
      {"fifteen", 15},  {"sixteen", 16},   {"seventeen", 17}, {"eighteen", 18},  {"nineteen", 19}};
  return table;
}

const WordTable<std::int64_t>& TENS() {
  static const WordTable<std::int64_t> table = {
      {"twenty", 20}, {"thirty", 30},  {"forty", 40},  {"fifty", 50},
      {"sixty", 60},  {"seventy", 70}, {"eighty", 80}, {"ninety", 90}};
  return table;
}

const WordTable<int128>& SCALES() {
  static const WordTable<int128> table = [] {
    const int128 e3 = 1000;
    return WordTable<int128>{
        {"hundred", 100},
        {"thousand", e3},
        {"million", e3 * e3},
        {"billion", e3 * e3 * e3},
        {"trillion", e3 * e3 * e3 * e3},
        {"quadrillion", e3 * e3 * e3 * e3 * e3},
        {"quintillion", e3 * e3 * e3 * e3 * e3 * e3},
        {"sextillion", e3 * e3 * e3 * e3 * e3 * e3 * e3},
        {"lakh", 100000},
        {"crore", 10000000},
    };
  }();
  return table;
}

template <typename Value>
std::optional<Value> look_up(const WordTable<Value>& table, std::string_view word) {
  const auto it = table.find(word);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool is_big_scale(std::string_view word) {
  const auto scale = scale_value(word);
  return scale && *scale >= 1000;
}

bool all_single_digits(const std::vector<std::string>& words, std::size_t start) {
  for (std::size_t i = start; i < words.size(); ++i) {
    if (!single_digit_char(words[i])) return false;
  }
  return true;
}

// Digit words written one after another, read as a number ("one oh one" 101).
std::optional<int128> concatenated_digits(const std::vector<std::string>& words, std::size_t start) {
  std::string digits;
  for (std::size_t i = start; i < words.size(); ++i) digits.push_back(*single_digit_char(words[i]));
  return text::parse_i128_digits(digits);
}

// Left to right with a running total and a current group; scales close groups.
std::optional<int128> general_reading(const std::vector<std::string>& words, std::size_t start) {
  int128 total = 0;
  int128 current = 0;
  bool read_any = false;
  for (std::size_t i = start; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::optional<int128> next_current;
    if (auto value = look_up(ONES(), word)) {
      next_current = checked_add(current, *value);
    } else if (auto tens = look_up(TENS(), word)) {
      next_current = checked_add(current, *tens);
    } else if (word == "hundred") {
      next_current = checked_mul(std::max<int128>(current, 1), 100);
    } else if (auto scale = look_up(SCALES(), word); scale && *scale >= 1000) {
      const auto group = checked_mul(std::max<int128>(current, 1), *scale);
      const auto sum = group ? checked_add(total, *group) : std::nullopt;
      if (!sum) return std::nullopt;
      total = *sum;
      next_current = 0;
    } else {
      return std::nullopt;
    }
    if (!next_current) return std::nullopt;
    current = *next_current;
    read_any = true;
  }
  if (!read_any) return std::nullopt;
  return checked_add(total, current);
}

// "nineteen hundred eighty four": a teen or tens word, "hundred", and a rest without a scale
// of a thousand or more, read as first × 100 + rest. The rest may itself start that way, so
// the levels are walked in a loop rather than by recursion.
bool year_like_at(const std::vector<std::string>& words, std::size_t start,
                  const std::vector<bool>& big_scale_from) {
  if (words.size() - start < 3 || words[start + 1] != "hundred") return false;
  const auto first = look_up(ONES(), words[start]);
  const bool teen_or_tens = (first && *first >= 11) || look_up(TENS(), words[start]).has_value();
  return teen_or_tens && !big_scale_from[start + 2];
}

}  // namespace

std::optional<std::int64_t> ones_value(std::string_view word) { return look_up(ONES(), word); }
std::optional<std::int64_t> tens_value(std::string_view word) { return look_up(TENS(), word); }
std::optional<int128> scale_value(std::string_view word) { return look_up(SCALES(), word); }

std::optional<char> single_digit_char(std::string_view word) {
  if (word == "o" || word == "oh" || word == "zero") return '0';
  static constexpr std::string_view kDigits[] = {"one", "two",   "three", "four", "five",
                                                 "six", "seven", "eight", "nine"};
  for (int i = 0; i < 9; ++i) {
    if (word == kDigits[i]) return static_cast<char>('1' + i);
  }
  return std::nullopt;
}

std::vector<std::string> split_number_words(std::string_view text) {
  const std::string lower = text::to_lower_full(text);
  const std::vector<std::string_view> split = text::split_white_space(lower);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < split.size(); ++i) {
    const std::string_view word = split[i];
    if (word == "a") continue;
    // "and" belongs to a number only after "hundred" or a larger scale ("a hundred and five");
    // between two numbers it joins them ("five and six"), and is kept so that nothing reads it.
    if (word == "and" && i + 1 < split.size() && !words.empty() && scale_value(words.back())) continue;
    words.emplace_back(word);
  }
  return words;
}

std::optional<int128> grammatical_words_to_number(const std::vector<std::string>& words) {
  std::vector<bool> big_scale_from(words.size() + 1, false);
  for (std::size_t i = words.size(); i-- > 0;) {
    big_scale_from[i] = big_scale_from[i + 1] || is_big_scale(words[i]);
  }

  std::vector<std::size_t> levels;  // start of every year-like level, outermost first
  std::size_t start = 0;
  std::optional<int128> value;
  while (true) {
    if (!year_like_at(words, start, big_scale_from)) {
      value = general_reading(words, start);
      break;
    }
    levels.push_back(start);
    start += 2;
    // The rest is read as a number of its own: digit words alone are concatenated.
    if (words.size() - start >= 2 && all_single_digits(words, start)) {
      value = concatenated_digits(words, start);
      break;
    }
  }
  for (std::size_t i = levels.size(); i-- > 0;) {
    if (value) {
      const std::string& first = words[levels[i]];
      const auto first_value = look_up(ONES(), first) ? look_up(ONES(), first) : look_up(TENS(), first);
      const auto hundreds = checked_mul(*first_value, 100);
      value = hundreds ? checked_add(*hundreds, *value) : std::nullopt;
    }
    if (!value) value = general_reading(words, levels[i]);
  }
  return value;
}

// Without a scale word, numbers said one after another are written one after another: "ten
// sixty six" is 1066 and "one twenty three" 123 (their sum would be a number nobody said);
// "twenty five" is one number.
std::optional<int128> words_to_number(std::string_view text) { return words_to_number_aviation(text); }

std::optional<int128> words_to_number_aviation(std::string_view text) {
  const std::vector<std::string> words = split_number_words(text);
  if (words.empty()) return std::nullopt;
  if (words.size() >= 2 && all_single_digits(words, 0)) return concatenated_digits(words, 0);
  for (const std::string& word : words) {
    if (scale_value(word)) return grammatical_words_to_number(words);
  }
  std::vector<std::int64_t> groups;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (auto tens = tens_value(words[i])) {
      const auto ones = i + 1 < words.size() ? ones_value(words[i + 1]) : std::nullopt;
      if (ones && *ones >= 1 && *ones <= 9) {
        groups.push_back(*tens + *ones);
        ++i;
      } else {
        groups.push_back(*tens);
      }
    } else if (auto ones = ones_value(words[i])) {
      groups.push_back(*ones);
    } else {
      return grammatical_words_to_number(words);
    }
  }
  if (groups.size() < 2) return grammatical_words_to_number(words);
  std::string digits;
  for (std::int64_t group : groups) digits += std::to_string(group);
  return text::parse_i128_digits(digits);
}

std::optional<std::string> parse_with_reading(std::string_view input, Reader reader) {
  const std::string_view trimmed = text::trim_white_space(input);
  const std::string lower = text::to_lower_full(trimmed);
  if (lower == "zero") return std::string(trimmed);
  // "Twelve" on its own is more often a name or a title than a number.
  if (lower == "twelve" && text::is_upper_case_letter(text::decode_at(trimmed, 0).value) &&
      trimmed.find(' ') == std::string_view::npos) {
    return std::string(trimmed);
  }
  bool negative = false;
  std::string_view rest = lower;
  if (rest.starts_with("minus ")) {
    negative = true;
    rest.remove_prefix(6);
  } else if (rest.starts_with("negative ")) {
    negative = true;
    rest.remove_prefix(9);
  }
  const auto value = reader(rest);
  if (!value) return std::nullopt;
  // Digits said one by one are written as said: "zero one three four" is 0134, a code or a
  // telephone group, never 134.
  const std::vector<std::string> words = split_number_words(rest);
  if (words.size() >= 2 && all_single_digits(words, 0)) {
    std::string digits;
    for (const std::string& word : words) digits.push_back(*single_digit_char(word));
    return text::concat(negative ? "-" : "", digits);
  }
  return text::concat(negative ? "-" : "", text::to_decimal(*value));
}

std::optional<int128> scaled_words_to_number(std::string_view prefix, int128 scale) {
  for (const std::string& word : split_number_words(prefix)) {
    const auto value = scale_value(word);
    if (value && *value >= scale) return std::nullopt;
  }
  return words_to_number(prefix);
}

namespace {

// One to ninety-nine: a ones or teen word, a tens word, or a tens word and a ones word.
bool below_hundred(std::span<const std::string> words) {
  const auto ones = [](const std::string& word) {
    const auto value = ones_value(word);
    return value && *value >= 1;
  };
  if (words.size() == 1) return ones(words[0]) || tens_value(words[0]).has_value();
  return words.size() == 2 && tens_value(words[0]) && ones(words[1]) && *ones_value(words[1]) <= 9;
}

// Below a thousand: [1..99 "hundred"] [1..99], not empty unless it stands before a scale.
bool group_below_thousand(std::span<const std::string> words) {
  const auto hundred = std::find(words.begin(), words.end(), "hundred");
  if (hundred == words.end()) return below_hundred(words);
  const std::span<const std::string> before(words.begin(), hundred);
  const std::span<const std::string> after(hundred + 1, words.end());
  return (before.empty() || below_hundred(before)) && (after.empty() || below_hundred(after));
}

}  // namespace

bool is_said_as_one_number(std::string_view text) {
  const std::vector<std::string> words = split_number_words(text);
  if (words.size() >= 2 && all_single_digits(words, 0)) return true;
  bool has_scale = false;
  int128 last_scale = 0;
  std::size_t group_start = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto scale = scale_value(words[i]);
    if (!scale) continue;
    has_scale = true;
    if (*scale < 1000) continue;
    if (last_scale != 0 && *scale >= last_scale) return false;
    const std::span<const std::string> group(words.begin() + static_cast<std::ptrdiff_t>(group_start),
                                             words.begin() + static_cast<std::ptrdiff_t>(i));
    if (!group.empty() && !group_below_thousand(group)) return false;
    last_scale = *scale;
    group_start = i + 1;
  }
  const std::span<const std::string> last(words.begin() + static_cast<std::ptrdiff_t>(group_start), words.end());
  return has_scale && (last.empty() || group_below_thousand(last));
}

}  // namespace normwright::itn::en::cardinal
