#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// English text to the IPA string of the StyleTTS2 (and Moravin) engines. Each word goes, in
// order, through a forced letter spelling ("AI", "US"), the lexicon, a letter spelling for
// short capitalised words and the neural G2P model; what nothing resolves passes as written.
// Pieces are joined by single spaces. Immutable once built.
class StyleTTS2Phonemizer {
 public:
  using Table = std::unordered_map<std::string, std::vector<std::string>>;
  // One word to its phoneme tokens or nothing; may throw. Empty: the shared G2PModel.
  using G2P = std::function<std::optional<std::vector<std::string>>(const std::string& word,
                                                                    const platform::CancellationToken& cancel)>;

  StyleTTS2Phonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes, G2P g2p = {});

  // Fails only with StyleTTS2Error::phonemizationFailed, when no word resolved; G2P failures
  // are logged and the word passes as written. Blank text gives "".
  std::string phonemize(std::string_view text, const platform::CancellationToken& cancel = {}) const;
  // phonemize, then the text cleaner with the pad in front.
  std::vector<int32_t> encode(std::string_view text, const platform::CancellationToken& cancel = {}) const;

  // The capital shorthand letters A, O, I, Y, W replaced by their diphthongs (whole characters
  // only: a shorthand letter carrying a combining mark stays).
  static std::string expandMisakiShorthand(std::string_view text);
  static std::vector<std::string> splitWords(std::string_view text);
  static std::string normalizeKey(std::string_view word);

  const Table& wordToPhonemes() const { return wordToPhonemes_; }
  const Table& caseSensitiveWordToPhonemes() const { return caseSensitiveWordToPhonemes_; }

 private:
  std::optional<std::vector<std::string>> lookupLexicon(const std::string& word) const;
  std::optional<std::string> spellAsLetterNames(const std::string& word) const;

  AppLogger logger_{"StyleTTS2Phonemizer"};
  Table wordToPhonemes_;
  Table caseSensitiveWordToPhonemes_;
  G2P g2p_;
};

}  // namespace sonveil
