#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::measure {

// A number with a unit: "5 kg" "five kilograms", "25°C" "twenty five degrees Celsius",
// "10x20 m²" "ten by twenty square meters", "10 kg/m" "ten kilograms per meter".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::measure
