#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Toneless pinyin to the spelling of the Kokoro Mandarin vocabulary: a Zhuyin initial, a Zhuyin
// letter or a Han character standing for the whole final, an optional ㄦ and a tone digit.
namespace sonveil::MandarinBopomofoMap {

using Map = std::unordered_map<std::string, std::string>;

// Pinyin initial to Zhuyin letter (21 entries).
const Map& initialMap();
// Final ("ii"/"iii" the apical vowels, "v" for ü) to its symbol (38 entries).
const Map& finalMap();
// The characters the Mandarin pipeline passes through as punctuation (15, the space included).
const std::unordered_set<std::string>& allowedPunctuation();

// Lower-case pinyin without tone (ü written v), tone 1-5 appended as a digit (other tones add
// nothing) and an ㄦ before the digit when `erhua`. Nothing for the empty syllable or a final
// the map does not know (yo, non-pinyin).
std::optional<std::string> encode(std::string_view syllable, int tone, bool erhua);

}  // namespace sonveil::MandarinBopomofoMap
