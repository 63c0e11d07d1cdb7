#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::decimal {

// "3.14" "three point one four", "1.5 million" "one point five million", "2 billion"
// "two billion"; plain integers are left to the cardinal class.
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::decimal
