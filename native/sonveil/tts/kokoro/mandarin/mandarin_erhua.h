#pragma once

#include <string>
#include <vector>

#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

// Whether a written 儿 after a word colours the syllable before it, and the merge of such suffixes.
namespace sonveil::MandarinErhua {

// `word` and `preceding` (the characters before it in the same run) are user-perceived characters.
bool isSuffix(const std::vector<std::string>& word, const std::vector<std::string>& preceding);

// Folds every "er" flagged as a suffix into the syllable before it (which gets `erhua`), from the
// end of the list towards its start.
void merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);

}  // namespace sonveil::MandarinErhua
