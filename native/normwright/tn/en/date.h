#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::date {

// A written date in words: "Jan. 5th, 2024" "january fifth, twenty twenty four", "1990s"
// "nineteen nineties", "31.12.2024" "the thirty first of december twenty twenty four".
std::optional<std::string> parse(std::string_view text);

// A year the way it is said: 1984 "nineteen eighty four", 2005 "two thousand five",
// 1905 "nineteen oh five", 2000 "two thousand".
std::string verbalize_year(std::uint32_t year);

std::optional<std::string> parse_month(std::string_view text);
std::optional<std::uint32_t> parse_day(std::string_view text);
std::optional<std::string> parse_year_field(std::string_view text);
std::string ordinal_word(std::uint32_t n);
std::optional<std::string> month_num_name(std::uint32_t n);
std::optional<std::string> pluralize_decade_word(std::string_view word);
std::string with_year(std::string_view date_text, const std::optional<std::string>& year, bool comma);
std::optional<std::string> parse_word_date(std::string_view text);

}  // namespace normwright::tn::en::date
