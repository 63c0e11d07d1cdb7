#pragma once

#include <string>
#include <string_view>

namespace sonveil::JapaneseNumberReader {

// The kana reading of a string of ASCII digits (commas ignored): up to nine digits with the
// units 十, 百, 千, 万 and 億 and their sound changes, longer strings digit by digit.
std::string hiragana(std::string_view digits);

}  // namespace sonveil::JapaneseNumberReader
