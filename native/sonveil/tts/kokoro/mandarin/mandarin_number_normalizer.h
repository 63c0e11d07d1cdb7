#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers written with digits rewritten as the Han characters they are read as: dates, clock
// times, currency amounts, percentages, fractions, decimals and integers, in that order.
namespace sonveil::MandarinNumberNormalizer {

// Applies the fourteen rules in order, each to the previous one's output.
std::string normalize(std::string_view text);

// Reading of a signed 64-bit integer; 10^16 and above digit by digit.
std::string cardinal(std::int64_t n);

// Reading of a digit string with an optional decimal point; trailing fraction zeros are not read.
std::string decimal(std::string_view s);

// Digit by digit (any script's decimal digits), "-" as 负 and "." as 点; everything else dropped.
std::string digitString(std::string_view s);

// Integer reading of ASCII digits with an optional sign; any other text comes back unchanged.
std::string intToHanzi(std::string_view s);

// One group of four digits (0...9999); `isHighest` reads 10-19 as 十, 十一...
std::string fourDigitChunk(int chunk, bool isHighest);

}  // namespace sonveil::MandarinNumberNormalizer
