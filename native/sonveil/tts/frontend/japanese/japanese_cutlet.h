#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sonveil {
class JapaneseTokenizer;
}

// Japanese text preparation for the Kokoro Japanese voice. Pure functions over tables built once.
namespace sonveil::JapaneseCutlet {

// Half-width katakana and punctuation folded to full width (NFKC of each half-width run), and a
// full-width tilde before a decimal digit written as the wave dash U+301C. Nothing else changes.
std::string foldingHalfWidthForms(std::string_view text);

// Wave dash / full-width tilde before a digit -> "から", small katakana extensions widened,
// NFKC, and every run of ASCII digits replaced by a space and its kana reading.
std::string normalize(std::string_view text);

// One user-perceived character made of one scalar of numeric type Decimal.
bool isDecimalDigit(std::string_view character);

// The small katakana extension letters U+31F0...U+31FF and their full-size letters.
const std::map<char32_t, char32_t>& katakanaPhoneticExtensions();

// --- Kana to phonemes ---

// One (merged) word: its written surface, its reading in hiragana and how to map it: 6 kana by
// kana, 3 a symbol word character by character; other types give nothing unless all ASCII.
struct Word {
  std::string surface;
  std::string hira;
  std::int64_t charType = 0;
};

// The 189 keys (one or two characters) and their phoneme texts, in table order.
const std::vector<std::pair<std::string, std::string>>& kanaTable();
// Small kana that complete a combination: ゃ ゅ ょ ぁ ぃ ぅ ぇ ぉ.
const std::vector<std::string>& sutegana();
// Iteration marks: 〃 々 ゝ ゞ ヽ ヾ.
const std::vector<std::string>& odoriji();

// U+30A1...U+30F6 lowered by 0x60; ー, ヷ-ヺ and ・ stay.
std::string katakanaToHiragana(std::string_view text);
// The phonemes of one character of a reading, seen with its neighbours.
std::string singleMapping(const std::optional<std::string>& previous, const std::string& current,
                          const std::optional<std::string>& next);
std::string romajiWord(const Word& word);

// --- Whole texts ---

// Normalizes, tokenizes, merges runs of tokens that form an entry of `words`, maps each word to
// phonemes and lays them out: words separated by single spaces, punctuation attached, the
// glottal stop joined to its neighbours. Never fails.
std::string phonemize(std::string_view text, const JapaneseTokenizer& tokenizer,
                      const std::unordered_set<std::string>& words);

}  // namespace sonveil::JapaneseCutlet
