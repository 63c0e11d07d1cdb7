#include "sonveil/tts/frontend/french/french_g2p.h"

#include <map>

#include "sonveil/tts/frontend/french/french_phonology.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

namespace FrenchPhonology {

const std::map<std::string, std::string>& citationOverrides() {
  static const std::map<std::string, std::string> m{
      {"est", "ɛ"}, {"plus", "ply"}, {"tous", "tu"}, {"un", "œ̃"}, {"six", "sis"}, {"dix", "dis"},
      {"fils", "fis"}, {"y", "i"}, {"ces", "se"}, {"os", "ɔs"}, {"ai", "e"}, {"es", "ɛ"},
      {"as", "a"}, {"eu", "y"}, {"eus", "y"}, {"eut", "y"}, {"août", "ut"}, {"pays", "pɛi"}};
  return m;
}

std::optional<Pronunciation> lookup(const std::string& word, const DeveziRirLexicon& lexicon) {
  if (auto it = citationOverrides().find(word); it != citationOverrides().end()) {
    return Pronunciation::rawText(it->second);
  }
  const std::string lower = unicode::lowercased(word);
  const bool hAspire = lexicon.hAspireWords().count(lower) != 0;
  if (auto it = lexicon.caseSensitive().find(word); it != lexicon.caseSensitive().end()) {
    return Pronunciation::lexiconEntry(it->second, hAspire);
  }
  if (auto it = lexicon.lower().find(lower); it != lexicon.lower().end()) {
    return Pronunciation::lexiconEntry(it->second, hAspire);
  }
  return std::nullopt;
}

}  // namespace FrenchPhonology

namespace {

bool allLetters(const std::string& word) {
  for (const std::string& c : unicode::characters(word)) {
    const std::u32string s = unicode::scalars(c);
    if (s.empty() || !unicode::isLetter(s.front())) return false;
  }
  return true;
}

}  // namespace

FrenchG2P::FrenchG2P(DeveziRirLexicon lexicon, Fallback fallback)
    : lexicon_(std::move(lexicon)), fallback_(std::move(fallback)) {}

std::optional<std::string> FrenchG2P::cachedAnswer(const std::string& word) {
  std::lock_guard lock(mutex_);
  if (auto it = fallbackCache_.find(word); it != fallbackCache_.end()) return it->second;
  return std::nullopt;
}

std::string FrenchG2P::phonemize(std::string_view text) {
  using namespace FrenchPhonology;
  const IsLexiconEntry isEntry = [this](const std::string& w) { return lexicon_.contains(w); };

  // First run: only collects the words nothing pronounces.
  std::vector<std::string> misses;
  FrenchPhonology::phonemize(text, isEntry, [&](const std::string& w) {
    auto pron = FrenchPhonology::lookup(w, lexicon_);
    if (!pron) misses.push_back(w);
    return pron;
  });

  for (const std::string& word : misses) {
    // Words with "-" or "'" are skipped: their parts are looked up on their own.
    if (cachedAnswer(word) || !allLetters(word)) continue;
    std::optional<std::string> answer = fallback_(word);
    if (!answer) continue;  // asked again by the next call
    std::lock_guard lock(mutex_);
    fallbackCache_[word] = std::move(*answer);
  }

  return FrenchPhonology::phonemize(text, isEntry, [&](const std::string& w) -> std::optional<Pronunciation> {
    if (auto pron = FrenchPhonology::lookup(w, lexicon_)) return pron;
    if (auto cached = cachedAnswer(w); cached && !cached->empty()) return Pronunciation::rawText(*cached);
    return std::nullopt;
  });
}

}  // namespace sonveil
