#pragma once

#include <ostream>

#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

// Readable syllables in test failures: base, tone and the erhua flags.
namespace sonveil::MandarinPinyinNormalizer {
inline void PrintTo(const Syllable& s, std::ostream* os) {
  *os << s.base << s.tone << (s.erhua ? "+r" : "") << (s.isErhuaSuffix ? "(suffix)" : "");
}
}  // namespace sonveil::MandarinPinyinNormalizer
