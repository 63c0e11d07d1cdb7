#pragma once

#include <optional>
#include <string>
#include <string_view>

// Pinyin syllables as base letters plus a tone number, read from tone-marked or digit-form text.
namespace sonveil::MandarinPinyinNormalizer {

struct Syllable {
  std::string base;  // letters without tone marks, "v" for ü
  int tone = 5;      // 1-4, 5 = neutral; anything else never matches a sandhi rule
  bool erhua = false;
  bool isErhuaSuffix = false;

  bool operator==(const Syllable&) const = default;
};

// Tone-marked pinyin ("zhōng", precomposed or decomposed) to base and tone; a later mark wins,
// no mark gives tone 5, other characters are copied as they are. Never fails.
Syllable normalize(std::string_view syllable);

// Digit-form pinyin ("Zhong1", "lü4"): letters a-z (ü for v) after full lower-casing and one
// final ASCII digit 1-5; anything else gives nothing.
std::optional<Syllable> parseDigitForm(std::string_view syllable);

}  // namespace sonveil::MandarinPinyinNormalizer
