#include "normwright/tn/en/ordinal.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/text/ordinal_suffix.h"
#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 32> ORDINAL_WORD_MAP = {{
    {"one", "first"},         {"two", "second"},          {"three", "third"},
    {"four", "fourth"},       {"five", "fifth"},          {"six", "sixth"},
    {"seven", "seventh"},     {"eight", "eighth"},        {"nine", "ninth"},
    {"ten", "tenth"},         {"eleven", "eleventh"},     {"twelve", "twelfth"},
    {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"}, {"fifteen", "fifteenth"},
    {"sixteen", "sixteenth"}, {"seventeen", "seventeenth"}, {"eighteen", "eighteenth"},
    {"nineteen", "nineteenth"}, {"twenty", "twentieth"},  {"thirty", "thirtieth"},
    {"forty", "fortieth"},    {"fifty", "fiftieth"},      {"sixty", "sixtieth"},
    {"seventy", "seventieth"}, {"eighty", "eightieth"},   {"ninety", "ninetieth"},
    {"hundred", "hundredth"}, {"thousand", "thousandth"}, {"million", "millionth"},
    {"billion", "billionth"}, {"trillion", "trillionth"},
}};

}  // namespace

std::string cardinal_to_ordinal(std::string_view input) {
  const std::vector<std::string_view> words = text::split_white_space(input);
  if (words.empty()) return std::string(input);
  for (const auto& [cardinal, ordinal] : ORDINAL_WORD_MAP) {
    if (words.back() != cardinal) continue;
    std::string out;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      out.append(words[i]);
      out.push_back(' ');
    }
    out.append(ordinal);
    return out;
  }
  return std::string(input) + "th";
}

std::string number_to_ordinal_words(std::int64_t n) {
  return cardinal_to_ordinal(number_to_words(n));
}

namespace ordinal {

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.size() < 2) return std::nullopt;
  const std::string_view suffix = trimmed.substr(trimmed.size() - 2);
  if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return std::nullopt;
  const std::string number = text::remove_char(trimmed.substr(0, trimmed.size() - 2), ',');
  if (!text::all_ascii_digits(number)) return std::nullopt;
  const auto value = text::parse_i64(number);
  if (!value) return std::nullopt;

  if (suffix == text::ordinal_suffix(*value)) return number_to_ordinal_words(*value);
  const std::string reading = *value < 100 ? number_to_words(*value) : spell_digits(number);
  return reading + " " + std::string(suffix);
}

}  // namespace ordinal
}  // namespace normwright::tn::en
