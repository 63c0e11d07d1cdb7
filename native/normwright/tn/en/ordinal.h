#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en {

// Makes the last word of a cardinal reading ordinal: "twenty one" "twenty first",
// "one quadrillion" "one quadrillionth".
std::string cardinal_to_ordinal(std::string_view words);

std::string number_to_ordinal_words(std::int64_t n);

}  // namespace normwright::tn::en

namespace normwright::tn::en::ordinal {

// "21st" "twenty first"; a suffix that does not fit the number is spoken as letters.
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::ordinal
