#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonveil {

// Rewrites English text so that the LuxTTS front end meets only words and punctuation. Stateless;
// the tables are built once on first use and shared read-only by all threads.
namespace LuxTtsEnglishNormalizer {

// Typographic and full-width punctuation to ASCII, "..." to "…".
std::string mapPunctuations(std::string_view text);
// Twenty common abbreviations spelled out (whole words, any case).
std::string expandAbbreviations(std::string_view text);
// Numbers, money, fractions, decimals, percentages and ordinals as words.
std::string normalizeNumbers(std::string_view text);
// The three steps above, in that order.
std::string normalize(std::string_view text);

std::string cardinalWords(int64_t n);
std::string ordinalize(std::string_view words);

std::string expandNumber(int64_t n);
std::string expandFraction(int64_t numerator, int64_t denominator);
std::string expandDollars(std::string_view amount);

}  // namespace LuxTtsEnglishNormalizer

}  // namespace sonveil
