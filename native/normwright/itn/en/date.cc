#include "normwright/itn/en/date.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/ordinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::date {
namespace {

using Words = std::vector<std::string_view>;

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kQuarters = {{
    {"first quarter of ", "Q1"},
    {"second quarter of ", "Q2"},
    {"third quarter of ", "Q3"},
    {"fourth quarter of ", "Q4"},
}};

// " b c" before " bc": the spelled form is the longer suffix of the same era.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEras = {{
    {" b c", "BC"},
    {" bc", "BC"},
    {" a d", "AD"},
    {" ad", "AD"},
}};

constexpr std::array<std::pair<std::string_view, int>, 8> kDecades = {{
    {"twenties", 20}, {"thirties", 30}, {"forties", 40}, {"fifties", 50},
    {"sixties", 60},  {"seventies", 70}, {"eighties", 80}, {"nineties", 90},
}};

// The century of a decade may be "ten" (the 1010s) and even "twenty one"; that of a year
// starts at "eleven".
std::optional<int> decade_century(std::string_view words) {
  if (words == "twenty one") return 21;
  const auto value = cardinal::ones_value(words);
  if (value && *value >= 10) return static_cast<int>(*value);
  if (words == "twenty") return 20;
  return std::nullopt;
}

std::optional<std::int64_t> year_century(std::string_view word) {
  const auto value = cardinal::ones_value(word);
  if (value && *value >= 11) return *value * 100;
  if (word == "twenty") return 2000;
  return std::nullopt;
}

std::optional<std::int64_t> plus(std::int64_t base, std::optional<std::int64_t> value) {
  std::int64_t sum = 0;
  if (!value || __builtin_add_overflow(base, *value, &sum)) return std::nullopt;
  return sum;
}

std::string join_from(const Words& words, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (i > first) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

bool is_teen(std::string_view word) {
  const auto value = cardinal::ones_value(word);
  return value && *value >= 10;
}

// The day of an ordinal span: the digits of the ordinal class's written form ("21st" 21).
std::optional<std::string> ordinal_day(std::string_view span) {
  const auto written = ordinal::parse(span);
  if (!written) return std::nullopt;
  std::size_t digits = 0;
  while (digits < written->size() && text::is_ascii_digit((*written)[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  return written->substr(0, digits);
}

std::optional<std::string> year_text(std::string_view words) {
  const auto year = parse_year_number(words);
  if (!year) return std::nullopt;
  return std::to_string(*year);
}

std::optional<std::string> quarter(std::string_view lower) {
  for (const auto& [phrase, label] : kQuarters) {
    if (!lower.starts_with(phrase)) continue;
    const auto year = year_text(text::trim_white_space(lower.substr(phrase.size())));
    if (!year) return std::nullopt;
    return text::concat(label, " ", *year);
  }
  return std::nullopt;
}

std::optional<std::string> era(std::string_view lower) {
  for (const auto& [suffix, written] : kEras) {
    if (!lower.ends_with(suffix)) continue;
    const std::string_view before = lower.substr(0, lower.size() - suffix.size());
    const Words words = text::split_white_space(before);
    std::optional<std::int64_t> year;
    if (words.size() >= 2) {
      const auto first = spoken_i64(words[0]);
      const auto others = spoken_i64(join_from(words, 1));
      if (in_range(first, 1, 99) && in_range(others, 0, 99)) year = *first * 100 + *others;
    }
    if (!year) year = spoken_i64(before);
    if (!year) return std::nullopt;
    return text::concat(std::to_string(*year), written);
  }
  return std::nullopt;
}

std::optional<std::string> decade(std::string_view lower) {
  for (const auto& [word, value] : kDecades) {
    if (!lower.ends_with(word)) continue;
    const std::string_view before = text::trim_white_space(lower.substr(0, lower.size() - word.size()));
    if (before.empty()) return std::to_string(value) + "s";
    const auto century = decade_century(before);
    if (!century) return std::nullopt;
    return text::concat(std::to_string(*century), std::to_string(value), "s");
  }
  return std::nullopt;
}

// "the fifth of May [twenty twenty]": the month as the caller wrote it.
std::optional<std::string> day_of_month(std::string_view lower, const Words& caller_words) {
  if (!lower.starts_with("the ")) return std::nullopt;
  const std::string_view remainder = lower.substr(4);
  const std::size_t of = remainder.find(" of ");
  if (of == std::string_view::npos) return std::nullopt;
  const auto day = ordinal_day(remainder.substr(0, of));
  if (!day) return std::nullopt;
  const Words month_words = text::split_white_space(remainder.substr(of + 4));
  if (month_words.empty() || !find_month(month_words[0])) return std::nullopt;
  std::string_view month = month_words[0];
  for (std::string_view word : caller_words) {
    if (text::to_lower_full(word) == month) {
      month = word;
      break;
    }
  }
  if (month_words.size() == 1) return text::concat(*day, " ", month);
  const auto year = year_text(join_from(month_words, 1));
  if (!year) return std::nullopt;
  return text::concat(*day, " ", month, " ", *year);
}

// "May fifth", "May twenty first twenty twenty", "May five": the day as an ordinal of one to
// three words, else one cardinal word from 1 to 31.
std::optional<std::string> month_and_day(const Words& words, std::string_view month) {
  for (std::size_t length = 1; length <= 3 && 1 + length <= words.size(); ++length) {
    std::string span;
    for (std::size_t i = 1; i <= length; ++i) {
      if (i > 1) span.push_back(' ');
      span.append(words[i]);
    }
    const auto day = ordinal_day(span);
    if (!day) continue;
    if (1 + length == words.size()) return text::concat(month, " ", *day);
    if (const auto year = year_text(join_from(words, 1 + length))) {
      return text::concat(month, " ", *day, " ", *year);
    }
  }
  const auto day = spoken_i64(words[1]);
  if (!in_range(day, 1, 31)) return std::nullopt;
  if (words.size() == 2) return text::concat(month, " ", std::to_string(*day));
  const auto year = year_text(join_from(words, 2));
  if (!year) return std::nullopt;
  return text::concat(month, " ", std::to_string(*day), " ", *year);
}

std::optional<std::string> bare_year(std::string_view lower, const Words& words) {
  if (lower.size() > 11 && (lower.starts_with("two thousand") || lower.starts_with("one thousand"))) {
    return year_text(lower);
  }
  const auto first = cardinal::ones_value(words[0]);
  const bool eleven_to_nineteen = first && *first >= 11;
  if (words.size() == 2) {
    const bool year_like = words[0] == "twenty"
                               ? is_teen(words[1])
                               : eleven_to_nineteen && (is_teen(words[1]) || cardinal::tens_value(words[1]));
    return year_like ? year_text(lower) : std::nullopt;
  }
  if (words.size() >= 3 && (eleven_to_nineteen || words[0] == "twenty")) return year_text(lower);
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> find_month(std::string_view word) {
  for (std::string_view month : kMonths) {
    if (word == month) return month;
  }
  return std::nullopt;
}

std::optional<std::int64_t> parse_year_number(std::string_view text) {
  const Words words = text::split_white_space(text);
  if (words.empty()) return std::nullopt;
  if (text.size() >= 12 && text.starts_with("two thousand")) {
    std::string_view rest = text::trim_white_space(text.substr(12));
    while (rest.starts_with("and ")) rest.remove_prefix(4);
    rest = text::trim_white_space(rest);
    if (rest.empty()) return 2000;
    return plus(2000, spoken_i64(rest));
  }
  if (text.starts_with("one thousand")) {
    const std::string_view rest = text::trim_white_space(text.substr(12));
    if (rest.empty()) return 1000;
    return plus(1000, spoken_i64(rest));
  }
  if (words.size() >= 2) {
    if (const auto century = year_century(words[0])) {
      const std::string rest = join_from(words, 1);
      for (std::string_view oh : {"oh ", "o "}) {
        if (rest.starts_with(oh)) return plus(*century, spoken_i64(std::string_view(rest).substr(oh.size())));
      }
      const auto value = spoken_i64(rest);
      if (value && *value < 100) return *century + *value;
    }
  }
  const auto value = spoken_i64(text);
  if (in_range(value, 100, 9999)) return value;
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  const std::string lower = text::to_lower_full(trimmed);
  const Words words = text::split_white_space(lower);
  if (words.empty()) return std::nullopt;
  // Lower-casing never makes or removes white space, so the caller's words line up.
  const Words caller_words = text::split_white_space(trimmed);

  if (auto out = quarter(lower)) return out;
  if (auto out = era(lower)) return out;
  if (auto out = decade(lower)) return out;
  if (auto out = day_of_month(lower, caller_words)) return out;
  if (words.size() >= 2 && find_month(words[0])) {
    if (const auto year = year_text(join_from(words, 1))) return text::concat(caller_words[0], " ", *year);
    if (auto out = month_and_day(words, caller_words[0])) return out;
  }
  return bare_year(lower, words);
}

}  // namespace normwright::itn::en::date
