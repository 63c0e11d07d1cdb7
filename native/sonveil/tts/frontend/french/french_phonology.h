#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sonveil/tts/frontend/devezi_rir_lexicon.h"

// Rule-based French phonology for the Kokoro French voice. Phonemes are texts of Unicode
// scalars in an espeak-style IPA; stress marks ("ˈ", "ˌ") stand right before the stressed vowel
// scalar, and a nasal vowel is its base vowel followed by U+0303. Every function is pure; the
// tables are built once.
namespace sonveil::FrenchPhonology {

enum class Stress { primary, secondary, unstressed };

// A word's pronunciation from a lookup: `lexicon` text is in the output alphabet already and
// carries its h-aspiré flag; `raw` text (overrides, fallback answers) still goes through
// mapToEspeak and is h-aspiré when it begins with "ʼ".
struct Pronunciation {
  enum class Kind { lexicon, raw };
  Kind kind = Kind::raw;
  std::string text;
  bool hAspire = false;  // lexicon only

  static Pronunciation lexiconEntry(std::string text, bool hAspire) { return {Kind::lexicon, std::move(text), hAspire}; }
  static Pronunciation rawText(std::string text) { return {Kind::raw, std::move(text), false}; }
};

using Lookup = std::function<std::optional<Pronunciation>(const std::string& word)>;
using IsLexiconEntry = std::function<bool(const std::string& word)>;

struct WordPhonemes {
  std::string phonemes;
  bool hAspire = false;
};

// Word rules.
WordPhonemes wordPhonemes(const std::string& word, Stress stress, const Lookup& lookup);
std::string addStress(std::string_view phonemes, Stress stress);
std::string stripStress(std::string_view phonemes);
// Index of the stressable vowel (a final schwa yields to an earlier vowel), or -1.
int lastVowelIndex(std::u32string_view scalars);
bool startsWithVowel(std::string_view phonemes);
// The phonemes with the consonant the word adds before a following vowel.
std::string applyLiaison(std::string_view word, std::string_view phonemes);
// Rewrites outside pronunciations into the voice's alphabet; `word` (lower-case, may be empty)
// drives the spelling-based corrections.
std::string mapToEspeak(std::string_view phonemes, std::string_view word);

// Whole text to one phoneme string: words, elisions, acronyms, fixed phrases, compounds,
// liaison and punctuation spacing. Never fails.
std::string phonemize(std::string_view text, const IsLexiconEntry& isLexiconEntry, const Lookup& lookup);

// Fixed pronunciations (raw) that win over every lexicon entry.
const std::map<std::string, std::string>& citationOverrides();
// Overrides, then the exact-case entry, then the lower-cased entry.
std::optional<Pronunciation> lookup(const std::string& word, const DeveziRirLexicon& lexicon);

}  // namespace sonveil::FrenchPhonology
