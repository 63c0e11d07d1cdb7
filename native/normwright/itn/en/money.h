#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::money {

// "five dollars and fifty cents" "$5.50", "three million won" "₩3 million".
std::optional<std::string> parse(std::string_view text);

// The dollar amount before "dollar(s)": "fifteen hundred" 1500, "five fifty" 550.
std::optional<std::int64_t> parse_money_number(std::string_view text);

// Digit words only ("five oh two" "502"); no words give the empty text.
std::optional<std::string> parse_decimal_digits(std::string_view text);

}  // namespace normwright::itn::en::money
