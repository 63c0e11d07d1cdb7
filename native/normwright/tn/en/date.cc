#include "normwright/tn/en/date.h"

#include <algorithm>
#include <array>
#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::date {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

constexpr std::array<std::pair<std::string_view, int>, 15> kShortMonths = {{
    {"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4}, {"may", 5}, {"jun", 6}, {"jul", 7},
    {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12},
    {"june", 6}, {"july", 7}, {"sept", 9},
}};

constexpr std::array<std::string_view, 31> kDayOrdinals = {
    "first",        "second",        "third",        "fourth",       "fifth",
    "sixth",        "seventh",       "eighth",       "ninth",        "tenth",
    "eleventh",     "twelfth",       "thirteenth",   "fourteenth",   "fifteenth",
    "sixteenth",    "seventeenth",   "eighteenth",   "nineteenth",   "twentieth",
    "twenty first", "twenty second", "twenty third", "twenty fourth", "twenty fifth",
    "twenty sixth", "twenty seventh", "twenty eighth", "twenty ninth", "thirtieth",
    "thirty first"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kDecadePlurals = {{
    {"ten", "tens"}, {"twenty", "twenties"}, {"thirty", "thirties"}, {"forty", "forties"},
    {"fifty", "fifties"}, {"sixty", "sixties"}, {"seventy", "seventies"},
    {"eighty", "eighties"}, {"ninety", "nineties"}, {"hundred", "hundreds"},
    {"thousand", "thousands"},
}};

std::string words(std::int64_t n) { return number_to_words(n); }

// ASCII digits (with a leading "+" when allowed) fitting 32 bits.
std::optional<std::uint32_t> parse_unsigned(std::string_view text, bool allow_plus) {
  if (allow_plus && text.starts_with('+')) text.remove_prefix(1);
  if (!text::all_ascii_digits(text)) return std::nullopt;
  const auto value = text::parse_u128_digits(text);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::string_view drop_trailing(std::string_view text, std::string_view suffix) {
  while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

std::optional<std::string> decade(std::string_view text) {
  std::string t(text);
  if (text.ends_with(" s")) {
    t = std::string(text.substr(0, text.size() - 2)) + "s";
  }
  if (!t.ends_with('s') || t.size() <= 1) return std::nullopt;
  std::string_view digits(t);
  digits.remove_suffix(1);
  if (digits.starts_with('\'')) digits.remove_prefix(1);
  if (!text::all_ascii_digits(digits)) return std::nullopt;
  const auto value = parse_unsigned(digits, false);
  if (!value) return std::nullopt;

  if (digits.size() == 4 && *value >= 1000 && *value % 10 == 0) {
    const std::string year = verbalize_year(*value);
    std::vector<std::string_view> parts = text::split_white_space(year);
    const auto plural = pluralize_decade_word(parts.back());
    if (!plural) return std::nullopt;
    parts.pop_back();
    std::string out;
    for (std::string_view part : parts) out.append(part).push_back(' ');
    return out + *plural;
  }
  if (digits.size() == 2 && *value % 10 == 0) return pluralize_decade_word(words(*value));
  return std::nullopt;
}

std::optional<std::string> parse_numeric_date(std::string_view text) {
  char separator = 0;
  for (char candidate : {'/', '-', '.'}) {
    if (std::count(text.begin(), text.end(), candidate) == 2) {
      separator = candidate;
      break;
    }
  }
  if (separator == 0) return std::nullopt;
  const std::size_t first = text.find(separator);
  const std::size_t second = text.find(separator, first + 1);
  const std::string_view a = text::trim_white_space(text.substr(0, first));
  const std::string_view b = text::trim_white_space(text.substr(first + 1, second - first - 1));
  const std::string_view c = text::trim_white_space(text.substr(second + 1));

  if (const auto month = parse_month(a)) {
    const auto day = parse_day(b);
    const auto year = parse_year_field(c);
    if (!day || !year) return std::nullopt;
    return text::concat(*month, " ", ordinal_word(*day), " ", *year);
  }
  if (a.size() == 4) {
    if (!text::all_ascii_digits(a)) return std::nullopt;
    const auto month = parse_unsigned(b, true);
    const auto day = parse_day(c);
    if (!month || *month < 1 || *month > 12 || !day) return std::nullopt;
    return text::concat(*month_num_name(*month), " ", ordinal_word(*day), " ",
                        verbalize_year(*parse_unsigned(a, false)));
  }
  const auto year = parse_year_field(c);
  const auto x = parse_unsigned(a, true);
  const auto y = parse_unsigned(b, true);
  if (!year || !x || !y) return std::nullopt;
  if (*x <= 12 || *y == 0) {
    if (*x < 1 || *x > 12 || *y < 1 || *y > 31) return std::nullopt;
    return text::concat(*month_num_name(*x), " ", ordinal_word(*y), " ", *year);
  }
  if (*x > 31 || *y > 12) return std::nullopt;
  return text::concat("the ", ordinal_word(*x), " of ", *month_num_name(*y), " ", *year);
}

std::optional<std::string> quarter(std::string_view text) {
  const std::size_t q = text.find_first_of("Qq");
  if (q == std::string_view::npos) return std::nullopt;
  const auto number = parse_unsigned(text::trim_white_space(text.substr(0, q)), true);
  const std::string_view digits = text::trim_white_space(text.substr(q + 1));
  if (!number || *number < 1 || *number > 4) return std::nullopt;
  if ((digits.size() != 2 && digits.size() != 4) || !text::all_ascii_digits(digits)) return std::nullopt;
  return text::concat("the ", ordinal_word(*number), " quarter of ",
                      verbalize_year(*parse_unsigned(digits, false)));
}

std::optional<std::string> era(std::string_view text) {
  const std::size_t space = text.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string marker =
      text::remove_char(text::ascii_upper(text::trim_white_space(text.substr(space + 1))), '.');
  if (marker != "AD" && marker != "BC") return std::nullopt;
  const auto year = parse_unsigned(text::trim_white_space(text.substr(0, space)), false);
  if (!year) return std::nullopt;
  return text::concat(verbalize_year(*year), " ", marker);
}

std::optional<std::string> bare_year(std::string_view text) {
  if (text.size() != 4 || !text::all_ascii_digits(text)) return std::nullopt;
  const std::uint32_t year = *parse_unsigned(text, false);
  if (year < 1000 || year > 2099 || year % 100 == 0) return std::nullopt;
  return verbalize_year(year);
}

}  // namespace

std::string verbalize_year(std::uint32_t y) {
  if (y == 0) return "zero";
  if (y < 100) return words(y);
  if (y <= 999) {
    const std::uint32_t c = y / 100;
    const std::uint32_t d = y % 100;
    if (d == 0) return text::concat(words(c), " hundred");
    if (d >= 10) return text::concat(words(c), " ", words(d));
    return text::concat(words(c), " oh ", words(d));
  }
  const std::uint32_t b = y % 100;
  if (b != 0) {
    if (y >= 2000 && y <= 2099 && b <= 9) return text::concat("two thousand ", words(b));
    const std::string low = b >= 10 ? words(b) : text::concat("oh ", words(b));
    return text::concat(words(y / 100), " ", low);
  }
  if (y % 1000 != 0) return text::concat(words(y / 100), " hundred");
  return text::concat(words(y / 1000), " thousand");
}

std::optional<std::string> parse_month(std::string_view input) {
  const std::string lower = text::to_lower_full(drop_trailing(text::trim_white_space(input), "."));
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (lower == kMonths[i]) return std::string(kMonths[i]);
  }
  for (const auto& [word, number] : kShortMonths) {
    if (lower == word) return std::string(kMonths[static_cast<std::size_t>(number - 1)]);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> parse_day(std::string_view input) {
  std::string_view text = text::trim_white_space(input);
  for (std::string_view suffix : {"st", "nd", "rd", "th"}) text = drop_trailing(text, suffix);
  const auto day = parse_unsigned(text, false);
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return day;
}

std::optional<std::string> parse_year_field(std::string_view text) {
  if (!text::all_ascii_digits(text)) return std::nullopt;
  if (text.size() == 2) {
    if (text[0] == '0') return spell_digits(text);
    return words(*parse_unsigned(text, false));
  }
  if (text.size() == 4) return verbalize_year(*parse_unsigned(text, false));
  return std::nullopt;
}

std::string ordinal_word(std::uint32_t n) {
  if (n >= 1 && n <= 31) return std::string(kDayOrdinals[n - 1]);
  return words(n) + "th";
}

std::optional<std::string> month_num_name(std::uint32_t n) {
  if (n < 1 || n > 12) return std::nullopt;
  return std::string(kMonths[n - 1]);
}

std::optional<std::string> pluralize_decade_word(std::string_view word) {
  for (const auto& [singular, plural] : kDecadePlurals) {
    if (word == singular) return std::string(plural);
  }
  return std::nullopt;
}

std::string with_year(std::string_view date_text, const std::optional<std::string>& year, bool comma) {
  if (!year) return std::string(date_text);
  return text::concat(date_text, comma ? ", " : " ", *year);
}

std::optional<std::string> parse_word_date(std::string_view input) {
  std::string spaced(input);
  for (char& c : spaced) {
    if (c == ',' || c == '-') c = ' ';
  }
  const std::vector<std::string_view> tokens = text::split_white_space(spaced);
  if (tokens.size() != 2 && tokens.size() != 3) return std::nullopt;
  std::optional<std::string> year;
  if (tokens.size() == 3) {
    const std::string_view digits = drop_trailing(text::trim_white_space(tokens[2]), ".");
    if (digits.size() != 4 || !text::all_ascii_digits(digits)) return std::nullopt;
    year = verbalize_year(*parse_unsigned(digits, false));
  }
  const bool comma = input.find(',') != std::string_view::npos;
  std::string date_text;
  if (const auto month = parse_month(tokens[0])) {
    const auto day = parse_day(tokens[1]);
    if (!day) return std::nullopt;
    date_text = text::concat(*month, " ", ordinal_word(*day));
  } else {
    const auto day = parse_day(tokens[0]);
    const auto second_month = parse_month(tokens[1]);
    if (!day || !second_month) return std::nullopt;
    date_text = text::concat("the ", ordinal_word(*day), " of ", *second_month);
  }
  return with_year(date_text, year, comma);
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (auto reading = decade(text)) return reading;
  if (text.starts_with("the ")) {
    const auto reading = parse_word_date(text.substr(4));
    if (reading && reading->starts_with("the ")) return reading;
  }
  if (auto reading = parse_word_date(text)) return reading;
  if (auto reading = parse_numeric_date(text)) return reading;
  if (auto reading = quarter(text)) return reading;
  if (auto reading = era(text)) return reading;
  return bare_year(text);
}

}  // namespace normwright::tn::en::date
