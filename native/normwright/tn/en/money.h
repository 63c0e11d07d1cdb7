#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::money {

// An amount with a currency sign in front: "$1.05" "one dollar five cents", "$1.5 million"
// "one point five million dollars", "$15/hr" "fifteen dollars per hour".
std::optional<std::string> parse(std::string_view text);

// A whole amount with the British "and": 1005 "one thousand and five".
std::string amount_words(std::int64_t n);

}  // namespace normwright::tn::en::money
