#include "normwright/itn/en/measure.h"

#include <array>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/decimal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::measure {
namespace {

using Mapping = std::pair<std::string_view, std::string_view>;

// Longer phrases come before the phrases they end with; the order is the order of matching.
constexpr std::array<Mapping, 90> kUnitMappings = {{
    {" kilo watt hours", "kWh"},       {" giga watt hours", "gWh"},
    {" mega watt hours", "MWh"},       {" watt hours", "Wh"},
    {" kilograms force", "kgf"},       {" astronomical units", "au"},
    {" miles per hour", "mph"},        {" kilometers per hour", "km/h"},
    {" square kilometers", "km\u00b2"}, {" square kilometer", "km\u00b2"},
    {" square meters", "m\u00b2"},     {" square meter", "m\u00b2"},
    {" square feet", "sq ft"},         {" square foot", "sq ft"},
    {" square miles", "sq mi"},        {" square mile", "sq mi"},
    {" cubic meters", "m\u00b3"},      {" cubic meter", "m\u00b3"},
    {" cubic deci meters", "dm\u00b3"}, {" cubic decimeters", "dm\u00b3"},
    {" peta bytes", "pb"},             {" petabytes", "pb"},
    {" giga bytes", "gb"},             {" gigabytes", "gb"},
    {" mega bytes", "mb"},             {" megabytes", "mb"},
    {" kilo bytes", "kb"},             {" kilobytes", "kb"},
    {" kilobits", "kb"},               {" bytes", "b"},
    {" megawatts", "mW"},              {" megawatt", "mW"},
    {" kilowatts", "kW"},              {" kilowatt", "kW"},
    {" gigawatts", "gW"},              {" watts", "W"},
    {" watt", "W"},                    {" horsepower", "hp"},
    {" gigabits per second", "gbps"},  {" gigabit per second", "gbps"},
    {" megabits per second", "mbps"},  {" megabit per second", "mbps"},
    {" degrees celsius", "\u00b0C"},   {" degree celsius", "\u00b0C"},
    {" degrees fahrenheit", "\u00b0F"}, {" degree fahrenheit", "\u00b0F"},
    {" kelvin", "K"},                  {" megahertz", "mhz"},
    {" kilohertz", "khz"},             {" hertz", "hz"},
    {" milli volt", "mv"},             {" millivolts", "mv"},
    {" volts", "v"},                   {" volt", "v"},
    {" mega siemens", "ms"},           {" micrometers", "\u03bcm"},
    {" micrometer", "\u03bcm"},        {" nanometers", "nm"},
    {" nanometer", "nm"},              {" millimeters", "mm"},
    {" millimeter", "mm"},             {" centimeters", "cm"},
    {" centimeter", "cm"},             {" kilometers", "km"},
    {" kilometer", "km"},              {" meters", "m"},
    {" meter", "m"},                   {" feet", "ft"},
    {" foot", "ft"},                   {" miles", "mi"},
    {" mile", "mi"},                   {" ounces", "oz"},
    {" ounce", "oz"},                  {" kilograms", "kg"},
    {" kilogram", "kg"},               {" grams", "g"},
    {" gram", "g"},                    {" kilo liters", "kl"},
    {" milliliters", "ml"},            {" milliliter", "ml"},
    {" liters", "l"},                  {" liter", "l"},
    {" c c", "cc"},                    {" hectares", "ha"},
    {" hectare", "ha"},                {" hours", "h"},
    {" hour", "h"},                    {" lumens", "lm"},
    {" lumen", "lm"},                  {" percent", "%"},
}};

// Used only when no table phrase matches.
constexpr std::array<Mapping, 38> kFallbackSymbols = {{
    {"foot", "ft"},         {"feet", "ft"},         {"mile", "mi"},         {"miles", "mi"},
    {"hour", "h"},          {"hours", "h"},         {"gram", "g"},          {"grams", "g"},
    {"meter", "m"},         {"meters", "m"},        {"liter", "l"},         {"liters", "l"},
    {"litre", "l"},         {"litres", "l"},        {"second", "s"},        {"seconds", "s"},
    {"minute", "min"},      {"minutes", "min"},     {"hectare", "ha"},      {"hectares", "ha"},
    {"kilogram", "kg"},     {"kilograms", "kg"},    {"kilometer", "km"},    {"kilometers", "km"},
    {"decimeter", "dm"},    {"decimeters", "dm"},   {"deci meter", "dm"},   {"deci meters", "dm"},
    {"nanometer", "nm"},    {"nanometers", "nm"},   {"centimeter", "cm"},   {"centimeters", "cm"},
    {"millimeter", "mm"},   {"millimeters", "mm"},  {"micrometer", "\u03bcm"},
    {"micrometers", "\u03bcm"}, {"milliliter", "ml"}, {"milliliters", "ml"},
}};

constexpr bool no_empty_entries(std::span<const Mapping> table) {
  for (const Mapping& entry : table) {
    if (entry.first.empty() || entry.second.empty()) return false;
  }
  return true;
}
static_assert(no_empty_entries(kUnitMappings) && no_empty_entries(kFallbackSymbols),
              "a table entry count is larger than its rows");

// The quantity before a unit: a point decimal through the decimal class, otherwise a whole
// number printed as a signed 64-bit integer.
std::optional<std::string> quantity(std::string_view words) {
  words = text::trim_white_space(words);
  if (words.find(" point ") != std::string_view::npos ||
      (words.size() > 5 && words.starts_with("point "))) {
    return decimal::parse(words);
  }
  return printable_i64(cardinal::words_to_number(words));
}

// " square " / " cubic " followed by unit words.
std::optional<std::string> shaped_unit(std::string_view unit_words, std::string_view power) {
  const auto symbol = get_unit_symbol(unit_words);
  if (!symbol) return std::nullopt;
  if (power == "\u00b2" && *symbol == "ft") return std::string("sq ft");
  if (power == "\u00b2" && *symbol == "mi") return std::string("sq mi");
  return *symbol + std::string(power);
}

std::optional<std::string> per_shape(std::string_view text, std::string_view marker, std::string_view power) {
  const std::size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const auto number = quantity(text.substr(0, at));
  const auto symbol = get_unit_symbol(text.substr(at + marker.size()));
  if (!number || !symbol) return std::nullopt;
  return *number + " /" + *symbol + std::string(power);
}

}  // namespace

std::span<const std::pair<std::string_view, std::string_view>> get_unit_mappings() {
  return kUnitMappings;
}

std::optional<std::string> get_unit_symbol(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  for (const auto& [phrase, symbol] : kUnitMappings) {
    std::string_view trimmed = text::trim_white_space(phrase);
    if (trimmed == text) return std::string(symbol);
    while (trimmed.ends_with('s')) trimmed.remove_suffix(1);
    if (trimmed == text) return std::string(symbol);
  }
  for (const auto& [word, symbol] : kFallbackSymbols) {
    if (word == text) return std::string(symbol);
  }
  return std::nullopt;
}

std::optional<NumberAndUnit> parse_number_and_unit(std::string_view text) {
  bool negative = false;
  if (text.size() > 5 && text.starts_with("minus ")) {
    negative = true;
    text.remove_prefix(6);
  }
  std::string unit;
  std::string_view amount;
  std::size_t at;
  if (text.size() > 14 && text.ends_with(" miles per hour")) {
    unit = "mph";
    amount = text.substr(0, text.size() - 15);
  } else if ((at = text.rfind(" square ")) != std::string_view::npos) {
    auto symbol = shaped_unit(text.substr(at + 8), "\u00b2");
    if (!symbol) return std::nullopt;
    unit = std::move(*symbol);
    amount = text.substr(0, at);
  } else if ((at = text.rfind(" cubic ")) != std::string_view::npos) {
    auto symbol = shaped_unit(text.substr(at + 7), "\u00b3");
    if (!symbol) return std::nullopt;
    unit = std::move(*symbol);
    amount = text.substr(0, at);
  } else {
    bool found = false;
    for (const auto& [phrase, symbol] : kUnitMappings) {
      if (!text.ends_with(phrase)) continue;
      unit = symbol;
      amount = text.substr(0, text.size() - phrase.size());
      found = true;
      break;
    }
    if (!found) return std::nullopt;
  }
  auto number = quantity(amount);
  if (!number) return std::nullopt;
  return NumberAndUnit{(negative ? "-" : "") + *number, std::move(unit)};
}

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(input);
  const std::string_view text = text::trim_white_space(lower);

  static constexpr std::string_view kMph = " miles per hour";
  static constexpr std::string_view kPressure = " kilograms force per square centimeter";
  if (text.size() > 14 && text.ends_with(kMph)) {
    if (auto number = quantity(text.substr(0, text.size() - kMph.size()))) return *number + " mph";
  } else if (text.size() >= 38 && text.ends_with(kPressure)) {
    if (auto number = quantity(text.substr(0, text.size() - kPressure.size()))) {
      return *number + " kgf/cm\u00b2";
    }
  } else if (text.find(" per square ") != std::string_view::npos) {
    if (auto reading = per_shape(text, " per square ", "\u00b2")) return reading;
  } else if (text.find(" per cubic ") != std::string_view::npos) {
    if (auto reading = per_shape(text, " per cubic ", "\u00b3")) return reading;
  } else if (const std::size_t per = text.find(" per "); per != std::string_view::npos) {
    const auto left = parse_number_and_unit(text.substr(0, per));
    const auto symbol = get_unit_symbol(text.substr(per + 5));
    if (left && symbol) return left->number + " " + left->unit + "/" + *symbol;
  }
  if (auto reading = parse_number_and_unit(text)) return reading->number + " " + reading->unit;
  return std::nullopt;
}

}  // namespace normwright::itn::en::measure
