#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::decimal {

// "one point five" "1.5", "five million" "5 million", "one point five billion" "1.5 billion".
std::optional<std::string> parse(std::string_view text);

// The point form alone, on lower-case text: "minus point five" "-.5".
std::optional<std::string> parse_point_decimal(std::string_view text);

}  // namespace normwright::itn::en::decimal
