#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "normwright/text/wide_integer.h"

// The English number readers every written-to-spoken class speaks with: tens and units joined
// by a space, never a hyphen, and "and" only where the reader says so.
namespace normwright::tn::en {

// One group, 0 to 999 (0 gives the empty text).
std::string chunk_to_words(std::uint32_t n);

// The plain reading of any signed 64-bit value: 105 "one hundred five".
std::string number_to_words(std::int64_t n);

// The reading with "and" after "hundred" in the last group: 105 "one hundred and five".
// Values of 10^21 and above have no scale word and are read digit by digit.
std::string number_to_words_and(text::uint128 n);

// "zero" ... "nine" for every ASCII digit of the text, other characters skipped.
std::string spell_digits(std::string_view text);

}  // namespace normwright::tn::en
