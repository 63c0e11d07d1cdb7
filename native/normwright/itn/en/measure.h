#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace normwright::itn::en::measure {

// "sixty miles per hour" "60 mph", "ten square meters" "10 m²", "minus five degrees celsius"
// "-5 °C".
std::optional<std::string> parse(std::string_view text);

struct NumberAndUnit {
  std::string number;
  std::string unit;
};
// A quantity and its unit phrase, on lower-case text.
std::optional<NumberAndUnit> parse_number_and_unit(std::string_view text);

// The symbol of a unit phrase ("kilometer" "km", "second" "s"), or nothing.
std::optional<std::string> get_unit_symbol(std::string_view text);

// The spoken unit phrases (each with a leading space) and their symbols, in matching order.
std::span<const std::pair<std::string_view, std::string_view>> get_unit_mappings();

}  // namespace normwright::itn::en::measure
