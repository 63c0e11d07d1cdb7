#include "normwright/tn/en/address.h"

#include <unordered_map>
#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/date.h"
#include "normwright/tn/en/number_words.h"
#include "normwright/tn/en/ordinal.h"

namespace normwright::tn::en::address {
namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

const Table& SUFFIX() {
  static const Table table = {
      {"st", "Street"},    {"ave", "Avenue"},   {"blvd", "Boulevard"}, {"rd", "Road"},
      {"dr", "Drive"},     {"ln", "Lane"},      {"hwy", "Highway"},    {"sq", "Square"},
      {"ct", "Court"},     {"pl", "Place"},     {"ter", "Terrace"},    {"cir", "Circle"},
      {"way", "Way"},      {"pkwy", "Parkway"}, {"expy", "Expressway"}, {"trl", "Trail"},
  };
  return table;
}

const Table& DIRECTIONAL() {
  static const Table table = {
      {"N", "North"},     {"S", "South"},     {"E", "East"},      {"W", "West"},
      {"NE", "Northeast"}, {"NW", "Northwest"}, {"SE", "Southeast"}, {"SW", "Southwest"},
  };
  return table;
}

const Table& STATE() {
  static const Table table = {
      {"AL", "Alabama"},        {"AK", "Alaska"},        {"AZ", "Arizona"},
      {"AR", "Arkansas"},       {"CA", "California"},    {"CO", "Colorado"},
      {"CT", "Connecticut"},    {"DE", "Delaware"},      {"FL", "Florida"},
      {"GA", "Georgia"},        {"HI", "Hawaii"},        {"ID", "Idaho"},
      {"IL", "Illinois"},       {"IN", "Indiana"},       {"IA", "Iowa"},
      {"KS", "Kansas"},         {"KY", "Kentucky"},      {"LA", "Louisiana"},
      {"ME", "Maine"},          {"MD", "Maryland"},      {"MA", "Massachusetts"},
      {"MI", "Michigan"},       {"MN", "Minnesota"},     {"MS", "Mississippi"},
      {"MO", "Missouri"},       {"MT", "Montana"},       {"NE", "Nebraska"},
      {"NV", "Nevada"},         {"NH", "New Hampshire"}, {"NJ", "New Jersey"},
      {"NM", "New Mexico"},     {"NY", "New York"},      {"NC", "North Carolina"},
      {"ND", "North Dakota"},   {"OH", "Ohio"},          {"OK", "Oklahoma"},
      {"OR", "Oregon"},         {"PA", "Pennsylvania"},  {"RI", "Rhode Island"},
      {"SC", "South Carolina"}, {"SD", "South Dakota"},  {"TN", "Tennessee"},
      {"TX", "Texas"},          {"UT", "Utah"},          {"VT", "Vermont"},
      {"VA", "Virginia"},       {"WA", "Washington"},    {"WV", "West Virginia"},
      {"WI", "Wisconsin"},      {"WY", "Wyoming"},
  };
  return table;
}

std::optional<std::string_view> look_up(const Table& table, std::string_view key) {
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// House numbers are said like years, but with "zero" for "oh": "105" "one zero five".
std::optional<std::string> read_house_number(std::string_view token) {
  if (!text::all_ascii_digits(token)) return std::nullopt;
  const auto value = text::parse_u128_digits(token);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  std::vector<std::string> words;
  const std::string reading = date::verbalize_year(static_cast<std::uint32_t>(*value));
  for (std::string_view word : text::split_white_space(reading)) {
    words.emplace_back(word == "oh" ? "zero" : word);
  }
  return text::join(words, " ");
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.empty() || !(text::is_ascii_letter(trimmed.back()) || text::is_ascii_digit(trimmed.back()))) {
    return std::nullopt;
  }
  const std::string spaced = text::replace_all(trimmed, ",", " , ");
  const std::vector<std::string_view> tokens = text::split_white_space(spaced);
  if (tokens.size() < 2) return std::nullopt;

  std::vector<std::string> readings;
  const auto number = read_house_number(tokens[0]);
  if (!number) return std::nullopt;
  readings.push_back(*number);

  std::size_t i = 1;
  if (const auto direction = look_up(DIRECTIONAL(), tokens[1])) {
    readings.emplace_back(*direction);
    i = 2;
  }
  bool suffix_found = false;
  for (; i < tokens.size() && !suffix_found; ++i) {
    if (tokens[i] == ",") return std::nullopt;
    if (const auto suffix = look_up(SUFFIX(), text::ascii_lower(tokens[i]))) {
      readings.emplace_back(*suffix);
      suffix_found = true;
    } else if (auto ordinal = ordinal::parse(tokens[i])) {
      readings.push_back(std::move(*ordinal));
    } else {
      readings.emplace_back(tokens[i]);
    }
  }
  if (!suffix_found) return std::nullopt;
  if (i < tokens.size() && tokens[i] != ",") return std::nullopt;
  for (; i < tokens.size(); ++i) {
    if (const auto state = look_up(STATE(), tokens[i])) {
      readings.emplace_back(*state);
    } else if (tokens[i].size() == 5 && text::all_ascii_digits(tokens[i])) {
      readings.push_back(spell_digits(tokens[i]));
    } else {
      readings.emplace_back(tokens[i]);
    }
  }

  std::string out;
  for (const std::string& reading : readings) {
    if (!out.empty() && reading != ",") out.push_back(' ');
    out += reading;
  }
  return out;
}

}  // namespace normwright::tn::en::address
