#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/frontend/devezi_rir_lexicon.h"

namespace sonveil {

// French text to the phoneme string of the Kokoro French voice: the lexicon first, the
// sentence rules, and a fallback for words nothing pronounces. Fallback answers are kept per
// word for the life of the object. Safe to share between threads.
class FrenchG2P {
 public:
  // One word to its phonemes, or none when it has no answer. May block and may throw.
  using Fallback = std::function<std::optional<std::string>(const std::string& word)>;

  FrenchG2P(DeveziRirLexicon lexicon, Fallback fallback);

  // Throws only what the fallback throws; answers stored before that are kept. The lock is not
  // held while the fallback runs, so other calls proceed meanwhile.
  std::string phonemize(std::string_view text);

  const DeveziRirLexicon& lexicon() const { return lexicon_; }

 private:
  std::optional<std::string> cachedAnswer(const std::string& word);

  const DeveziRirLexicon lexicon_;
  const Fallback fallback_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> fallbackCache_;
};

}  // namespace sonveil
