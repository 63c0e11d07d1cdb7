#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::date {

// Spoken dates and years in digits: "first quarter of twenty twenty four" "Q1 2024",
// "five hundred b c" "500BC", "nineteen nineties" "1990s", "the fifth of May" "5 May",
// "May twenty twenty" "May 2020", "May fifth" "May 5", "nineteen eighty four" "1984".
std::optional<std::string> parse(std::string_view text);

// A spoken year, on lower-case text: "two thousand and five" 2005, "nineteen oh five" 1905,
// "twenty twenty" 2020, "five hundred" 500.
std::optional<std::int64_t> parse_year_number(std::string_view text);

// The month name of a lower-case word, or nothing.
std::optional<std::string_view> find_month(std::string_view word);

}  // namespace normwright::itn::en::date
