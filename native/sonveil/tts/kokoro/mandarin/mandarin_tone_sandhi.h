#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

namespace sonveil {

// Tone changes of connected speech over one run of syllables: 不 and 一 before the tones that
// change them, then third-tone runs over the whole list.
namespace MandarinToneSandhi {
void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);
}

// The same rules with word boundaries and part-of-speech tags, for callers that have a tagged
// segmentation.
namespace MandarinToneSandhiPOS {

// Half-open range [first, second) of syllable positions; positions outside the list are ignored.
using WordRange = std::pair<std::ptrdiff_t, std::ptrdiff_t>;

// `words` and `tags` hold one entry per word, in order.
void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables, const std::vector<WordRange>& words,
           const std::vector<std::string>& tags);
void applyBuYi(std::vector<MandarinPinyinNormalizer::Syllable>& syllables, const std::vector<WordRange>& words,
               const std::vector<std::string>& tags);
void applyThird(std::vector<MandarinPinyinNormalizer::Syllable>& syllables, const std::vector<WordRange>& words);

}  // namespace MandarinToneSandhiPOS
}  // namespace sonveil
