#include "normwright/tn/en/measure.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::measure {
namespace {

struct UnitInfo {
  std::string singular;
  std::string plural;
};

const std::map<std::string, UnitInfo, std::less<>>& UNITS() {
  static const auto* const units = [] {
    struct Row {
      std::vector<std::string> keys;
      UnitInfo info;
    };
    const Row rows[] = {
        {{"mm"}, {"millimeter", "millimeters"}},
        {{"cm"}, {"centimeter", "centimeters"}},
        {{"m"}, {"meter", "meters"}},
        {{"km"}, {"kilometer", "kilometers"}},
        {{"in"}, {"inch", "inches"}},
        {{"ft"}, {"foot", "feet"}},
        {{"yd"}, {"yard", "yards"}},
        {{"mi"}, {"mile", "miles"}},
        {{"mg"}, {"milligram", "milligrams"}},
        {{"g"}, {"gram", "grams"}},
        {{"kg"}, {"kilogram", "kilograms"}},
        {{"lb", "lbs"}, {"pound", "pounds"}},
        {{"oz"}, {"ounce", "ounces"}},
        {{"t"}, {"ton", "tons"}},
        {{"ml"}, {"milliliter", "milliliters"}},
        {{"l", "L"}, {"liter", "liters"}},
        {{"gal"}, {"gallon", "gallons"}},
        {{"km/h", "kmh", "kph"}, {"kilometer per hour", "kilometers per hour"}},
        {{"mph"}, {"mile per hour", "miles per hour"}},
        {{"m/s"}, {"meter per second", "meters per second"}},
        {{"kbps"}, {"kilobit per second", "kilobits per second"}},
        {{"mbps"}, {"megabit per second", "megabits per second"}},
        {{"gbps"}, {"gigabit per second", "gigabits per second"}},
        {{"s", "sec"}, {"second", "seconds"}},
        {{"min"}, {"minute", "minutes"}},
        {{"h", "hr", "hrs"}, {"hour", "hours"}},
        {{"\u00b0C", "C"}, {"degree Celsius", "degrees Celsius"}},
        {{"\u00b0F", "F"}, {"degree Fahrenheit", "degrees Fahrenheit"}},
        {{"\u00b0K"}, {"kelvin", "kelvin"}},
        {{"KB"}, {"kilobyte", "kilobytes"}},
        {{"MB"}, {"megabyte", "megabytes"}},
        {{"GB"}, {"gigabyte", "gigabytes"}},
        {{"TB"}, {"terabyte", "terabytes"}},
        {{"sq ft"}, {"square foot", "square feet"}},
        {{"sq m"}, {"square meter", "square meters"}},
        {{"sq km"}, {"square kilometer", "square kilometers"}},
        {{"mm\u00b3"}, {"cubic millimeter", "cubic millimeters"}},
        {{"cm\u00b3"}, {"cubic centimeter", "cubic centimeters"}},
        {{"m\u00b3"}, {"cubic meter", "cubic meters"}},
        {{"km\u00b3"}, {"cubic kilometer", "cubic kilometers"}},
        {{"Hz"}, {"hertz", "hertz"}},
        {{"kHz"}, {"kilohertz", "kilohertz"}},
        {{"MHz"}, {"megahertz", "megahertz"}},
        {{"GHz"}, {"gigahertz", "gigahertz"}},
        {{"psi"}, {"p s i", "p s i"}},
        {{"atm"}, {"atmosphere", "atmospheres"}},
        {{"%"}, {"percent", "percent"}},
    };
    auto* map = new std::map<std::string, UnitInfo, std::less<>>();
    for (const Row& row : rows) {
      for (const std::string& key : row.keys) map->emplace(key, row.info);
    }
    return map;
  }();
  return *units;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> DIMENSION_UNITS = {{
    {"m2", "square meters"},      {"m\u00b2", "square meters"},
    {"m3", "cubic meters"},       {"m\u00b3", "cubic meters"},
    {"km2", "square kilometers"}, {"km\u00b2", "square kilometers"},
    {"cm2", "square centimeters"}, {"cm\u00b2", "square centimeters"},
    {"mm2", "square millimeters"}, {"mm\u00b2", "square millimeters"},
    {"ft2", "square feet"},
    {"km3", "cubic kilometers"},  {"km\u00b3", "cubic kilometers"},
}};

constexpr std::array<std::string_view, 4> kScaleWords = {"million", "billion", "thousand", "trillion"};

std::optional<std::string> whole_number_words(std::string_view digits) {
  if (!text::all_ascii_digits(digits)) return std::nullopt;
  const auto value = text::parse_u128_digits(digits);
  if (!value) return std::nullopt;
  return number_to_words_and(*value);
}

// "2.5-inch", "1.5x".
std::optional<std::string> decimal_adjective(std::string_view text) {
  std::string_view number;
  std::string word;
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    number = text.substr(0, dash);
    word = text.substr(dash + 1);
  } else if (text.back() == 'x' || text.back() == 'X') {
    number = text.substr(0, text.size() - 1);
    word = "x";
  } else {
    return std::nullopt;
  }
  if (!text::all_ascii_letters(word)) return std::nullopt;
  const std::size_t dot = number.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view fraction = number.substr(dot + 1);
  if (!text::all_ascii_digits(fraction)) return std::nullopt;
  const auto integer = whole_number_words(text::remove_char(number.substr(0, dot), ','));
  if (!integer) return std::nullopt;
  return *integer + " point " + spell_digits(fraction) + " " + word;
}

// "10x20 m²".
std::optional<std::string> dimensions(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view unit = text.substr(space + 1);
  const auto found = std::find_if(DIMENSION_UNITS.begin(), DIMENSION_UNITS.end(),
                                  [&](const auto& entry) { return entry.first == unit; });
  if (found == DIMENSION_UNITS.end()) return std::nullopt;
  const std::string_view sides = text.substr(0, space);
  const std::size_t x = sides.find_first_of("xX");
  if (x == std::string_view::npos || x == 0 || x + 1 == sides.size()) return std::nullopt;
  const auto left = whole_number_words(sides.substr(0, x));
  const auto right = whole_number_words(sides.substr(x + 1));
  if (!left || !right) return std::nullopt;
  return *left + " by " + *right + " " + std::string(found->second);
}

// The reading of the number before a unit, and whether the unit is then singular.
struct Quantity {
  std::string words;
  bool singular = false;
};

std::optional<Quantity> plain_quantity(std::string_view number_text) {
  bool negative = false;
  if (number_text.starts_with('-')) {
    negative = true;
    number_text = text::trim_white_space(number_text.substr(1));
  }
  const std::string number = text::remove_char(number_text, ',');
  if (number.empty()) return std::nullopt;
  for (char c : number) {
    if (!text::is_ascii_digit(c) && c != '.') return std::nullopt;
  }
  const std::string sign = negative ? "minus " : "";
  const std::size_t dot = number.find('.');
  if (dot != std::string::npos) {
    const std::string_view integer = std::string_view(number).substr(0, dot);
    const std::string_view fraction = std::string_view(number).substr(dot + 1);
    // "2. kg" has no fractional digits to speak.
    if (fraction.empty() || fraction.find('.') != std::string_view::npos) return std::nullopt;
    std::int64_t whole = 0;
    if (!integer.empty()) {
      const auto value = text::parse_i64(integer);
      if (!value) return std::nullopt;
      whole = *value;
    }
    return Quantity{sign + number_to_words_and(static_cast<text::uint128>(whole)) + " point " +
                        spell_digits(fraction),
                    false};
  }
  const auto value = text::parse_u128_digits(number);
  if (!value) return std::nullopt;
  return Quantity{sign + number_to_words_and(*value), *value == 1};
}

std::optional<std::string> reading_with_unit(std::string_view number_text, const UnitInfo& unit) {
  const std::size_t last_space = [&] {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < number_text.size();) {
      const text::CodePoint cp = text::decode_at(number_text, pos);
      if (text::is_white_space(cp.value)) found = pos;
      pos += cp.length;
    }
    return found;
  }();
  if (last_space != std::string_view::npos) {
    const std::size_t after = last_space + text::decode_at(number_text, last_space).length;
    const std::string scale = text::to_lower_full(number_text.substr(after));
    if (std::find(kScaleWords.begin(), kScaleWords.end(), scale) != kScaleWords.end()) {
      if (auto words = whole_number_words(text::remove_char(number_text.substr(0, last_space), ','))) {
        return *words + " " + scale + " " + unit.plural;
      }
    }
  }
  const auto quantity = plain_quantity(number_text);
  if (!quantity) return std::nullopt;
  return quantity->words + " " + (quantity->singular ? unit.singular : unit.plural);
}

bool is_one_ascii_letter(std::string_view key) {
  return key.size() == 1 && text::is_ascii_letter(key[0]);
}

// "5 kg", "25°C", "10 sq ft".
std::optional<std::string> number_and_unit(std::string_view text) {
  std::vector<std::pair<std::string_view, const UnitInfo*>> candidates;
  for (const auto& [key, info] : UNITS()) {
    if (!text.ends_with(key)) continue;
    if (key.size() < text.size()) {
      const char before = text[text.size() - key.size() - 1];
      const bool ok = is_one_ascii_letter(key) ? before == ' ' : (before == ' ' || text::is_ascii_digit(before));
      if (!ok) continue;
    }
    candidates.emplace_back(key, &info);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [key, info] : candidates) {
    const std::string_view number_text = text::trim_white_space(text.substr(0, text.size() - key.size()));
    if (number_text.empty()) continue;
    // "1990s" is a decade, left to the date class.
    if (key == "s" && number_text.size() == 4 && text::all_ascii_digits(number_text) &&
        number_text.back() == '0') {
      continue;
    }
    if (auto reading = reading_with_unit(number_text, *info)) return reading;
  }
  return std::nullopt;
}

// "10 kg/m", "5/hr".
std::optional<std::string> per_unit(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view left = text::trim_white_space(text.substr(0, slash));
  const std::string_view right = text::trim_white_space(text.substr(slash + 1));
  const auto unit = UNITS().find(right);
  if (unit == UNITS().end()) return std::nullopt;
  std::optional<std::string> reading = parse(left);
  if (!reading) reading = whole_number_words(text::remove_char(left, ','));
  if (!reading) return std::nullopt;
  return *reading + " per " + unit->second.singular;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  if (auto reading = decimal_adjective(text)) return reading;
  if (auto reading = dimensions(text)) return reading;
  if (auto reading = number_and_unit(text)) return reading;
  return per_unit(text);
}

}  // namespace normwright::tn::en::measure
