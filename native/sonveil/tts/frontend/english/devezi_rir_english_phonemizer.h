#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sonveil {

// Normalized English text to one phoneme string in the Kokoro symbol set: words from the
// pronunciation tables, caller overrides, initialisms spelled letter by letter, compounds and
// possessives from their parts, and last the caller's fallback (a neural model). Allowed
// punctuation sticks to the word before it. An immutable value.
class DeveziRirEnglishPhonemizer {
 public:
  using Table = std::unordered_map<std::string, std::vector<std::string>>;
  // One normalized word key to phoneme tokens, or nothing; may block and may throw.
  using Fallback = std::function<std::optional<std::vector<std::string>>(const std::string& key)>;

  DeveziRirEnglishPhonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes,
                             std::unordered_map<std::string, std::string> customLexicon,
                             std::set<std::string, std::less<>> allowedPunctuation);

  // Throws VorevoRevUvida.inputProcessingFailed for empty text and for text that gives no
  // phonemes; a fallback's exception passes through. Words nothing resolves are dropped.
  std::string phonemize(std::string_view text, const Fallback& fallback) const;

  static std::string normalizeApostrophes(std::string_view text);
  // Words, each punctuation character alone; contractions, known leading-apostrophe words
  // ("'tis") and hyphenated compounds stay whole.
  static std::vector<std::string> splitWords(std::string_view text);
  // Lower-cased, only letters, decimal digits and "'" kept.
  static std::string normalizeKey(std::string_view word);
  // The possessive ending after a phoneme string: "s", "ᵻz" or "z".
  static std::string clitic(std::string_view phonemes);

  const Table& wordToPhonemes() const { return wordToPhonemes_; }
  const Table& caseSensitiveWordToPhonemes() const { return caseSensitiveWordToPhonemes_; }
  const std::unordered_map<std::string, std::string>& customLexicon() const { return customLexicon_; }
  const std::set<std::string, std::less<>>& allowedPunctuation() const { return allowedPunctuation_; }

 private:
  std::optional<std::string> resolveWord(const std::string& word, bool allowFallback, const Fallback& fallback) const;
  std::optional<std::string> resolveHyphenatedCompound(const std::string& word, bool allowFallback,
                                                       const Fallback& fallback) const;
  std::optional<std::string> resolvePossessive(const std::string& word, const std::string& lowered,
                                               const Fallback& fallback) const;
  std::optional<std::string> resolveWholeCompoundPossessive(const std::string& word, const std::string& lowered) const;
  std::optional<std::string> lookupMisakiWord(const std::string& word) const;
  std::optional<std::string> spellAsLetterNames(const std::string& word) const;
  std::optional<std::string> custom(const std::string& word) const;

  Table wordToPhonemes_;
  Table caseSensitiveWordToPhonemes_;
  std::unordered_map<std::string, std::string> customLexicon_;
  std::set<std::string, std::less<>> allowedPunctuation_;
};

}  // namespace sonveil
