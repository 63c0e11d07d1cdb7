#pragma once

#include <string>
#include <string_view>

#include "sonveil/tts/frontend/devezi_rir_lexicon.h"

namespace sonveil {

// Normalized Spanish text to the phoneme string of the Kokoro Spanish voice: words from the
// lexicon or by rule (letters to phones, syllables, written-accent stress, voiced stops to
// approximants, nasal assimilation), consonant clusters in capitals by Spanish letter names,
// punctuation kept for pauses. Digits are dropped: numbers must be read before. Never fails.
struct SpanishG2P {
  static std::string phonemize(std::string_view text, const DeveziRirLexicon& lexicon);
};

}  // namespace sonveil
