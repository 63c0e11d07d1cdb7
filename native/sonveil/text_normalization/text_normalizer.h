#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sonveil/text_normalization/lexical_class_tagger.h"

namespace sonveil {

// English normalization for package users: spoken to written (with protection of words that
// are both punctuation names and ordinary words), written to spoken, and the engine's user
// rules. Every operation calls the engine's exported functions and gives back its input when
// the engine gives nothing.
class TextNormalizer {
 public:
  struct MaskedText {
    std::string masked;
    std::map<char32_t, std::string> restore;  // placeholder to the word it hides
  };

  // The process-wide instance, with the rule-based tagger.
  static TextNormalizer& shared();

  // `tagger` decides which punctuation-like words are ordinary words; null: the rule-based one.
  explicit TextNormalizer(std::shared_ptr<const LexicalClassTagger> tagger = nullptr);

  const bool isNativeAvailable = true;
  bool isTnAvailable() const { return true; }

  // One spoken expression to its written form.
  std::string normalize(std::string_view text) const;
  // A recognizer's result (a record with a `text`: ASRResult, the recognition task's
  // RecognitionResult) with its text normalized as a sentence and every other field kept;
  // unchanged when the text does not change (under canonical equivalence), otherwise without the
  // performance metrics a result may carry.
  template <typename Result>
    requires requires(const Result& r) { { r.text } -> std::convertible_to<std::string_view>; }
  Result normalize(const Result& result) const {
    std::optional<std::string> text = changedSentence(result.text);
    if (!text) return result;
    Result changed = result;
    changed.text = std::move(*text);
    if constexpr (requires { changed.performanceMetrics.reset(); }) changed.performanceMetrics.reset();
    return changed;
  }

  // Spoken running text to written, ambiguous words masked while the engine reads it.
  std::string normalizeSentence(std::string_view text) const;
  std::string normalizeSentence(std::string_view text, std::uint32_t maxSpanTokens) const;

  std::string tnNormalize(std::string_view text) const;
  std::string tnNormalizeSentence(std::string_view text) const;

  void addRule(std::string_view spoken, std::string_view written) const;
  bool removeRule(std::string_view spoken) const;
  void clearRules() const;
  std::int64_t ruleCount() const;

  std::optional<std::string> version() const;

  // Hides each of the nine punctuation-like words ("period", "dash", "colon", "pipe", "slash",
  // "dot", "plus", "hash", "percent") that the tagger reads as a noun, verb, adjective or adverb
  // behind a private-use character that the text does not already hold. A text without any of
  // them comes back unchanged; otherwise its words are joined by single spaces.
  MaskedText maskAmbiguousWords(std::string_view text) const;
  static std::string restoreMaskedWords(std::string_view normalized, const std::map<char32_t, std::string>& restore);

 private:
  // The text normalized as a sentence; none when that leaves it canonically equal.
  std::optional<std::string> changedSentence(std::string_view text) const;
  std::string normalizeMasked(std::string_view text, std::optional<std::uint32_t> maxSpanTokens) const;

  std::shared_ptr<const LexicalClassTagger> tagger_;
};

}  // namespace sonveil
