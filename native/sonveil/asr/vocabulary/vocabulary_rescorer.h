#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sonveil/asr/parakeet/token_timing.h"
#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace sonveil {

// A half-open range of integers (word, token or UTF-8 byte indices).
struct IndexRange {
  int64_t lowerBound = 0;
  int64_t upperBound = 0;
  bool isEmpty() const { return lowerBound >= upperBound; }
  int64_t count() const { return upperBound - lowerBound; }
  bool operator==(const IndexRange&) const = default;
};

// True when the text begins with "▁" (U+2581) or a space.
bool isWordBoundary(std::string_view text);
// The text without its first character when that is "▁" or a space.
std::string stripWordBoundaryPrefix(std::string_view text);

// Corrects a finished transcript against the user's vocabulary: spans of words are replaced by
// a term when the term's constrained CTC score, raised by an adaptive boost, beats the score of
// the words that are there. An immutable value; every pass is a function of its fields and
// arguments and never throws.
class VocabularyRescorer {
 public:
  struct Config {
    bool useAdaptiveThresholds = true;
    int64_t referenceTokenCount = 3;
    int64_t shortTermCbwTaperPivot = 1;
    float shortTermCbwTaperExponent = 2.0f;
    float spotterRescueMinSimilarity = 0;
    float spotterRescueMultiWordMinSimilarity = 0;
    bool spotterRescueEnabled = true;

    bool operator==(const Config&) const = default;

    // The preset, with the five "SONV_" overrides read once, at first use in the process.
    static const Config& defaultConfig();
    // The boost for a term of `tokenCount` tokens: tapered below the pivot, growing
    // logarithmically above the reference count (single precision throughout).
    float adaptiveCbw(float baseCbw, int64_t tokenCount) const;
  };

  // One applied replacement.
  struct RescoringResult {
    std::string originalWord;
    float originalScore = 0;
    std::optional<std::string> replacementWord;
    std::optional<float> replacementScore;
    bool shouldReplace = false;
    std::string reason;
    bool operator==(const RescoringResult&) const = default;
  };

  struct RescoreOutput {
    std::string text;
    std::vector<RescoringResult> replacements;
    bool wasModified = false;  // exactly when replacements is not empty
    std::vector<std::string> detectedTerms;
    bool operator==(const RescoreOutput&) const = default;
  };

  enum class CandidateOrigin { termCentricSingleWord, termCentricMultiWord, spotterRescue };
  enum class LegacyApplicationOutcome { applied, rejectedByComparison, unavailableEvidence, supersededByOverlap };
  static std::string_view rawValue(CandidateOrigin origin);
  static std::string_view rawValue(LegacyApplicationOutcome outcome);
  static std::optional<CandidateOrigin> candidateOrigin(std::string_view raw);
  static std::optional<LegacyApplicationOutcome> legacyApplicationOutcome(std::string_view raw);

  // One evaluated candidate, applied or not.
  struct CandidateEvidence {
    int64_t candidateID = 0;
    CandidateOrigin origin = CandidateOrigin::termCentricSingleWord;
    std::string basePhrase;
    std::string canonicalTerm;
    std::optional<std::string> matchedAlias;
    float similarity = 0;
    std::optional<float> rawVocabularyCTCScore;
    std::optional<float> rawOriginalCTCScore;
    std::optional<float> effectiveBoost;
    IndexRange wordRange;
    std::optional<IndexRange> tokenRange;
    std::optional<IndexRange> baseTextUTF8Range;
    std::optional<double> startTime;
    std::optional<double> endTime;
    bool comparisonPassed = false;
    LegacyApplicationOutcome legacyOutcome = LegacyApplicationOutcome::unavailableEvidence;
    std::string reason;
    bool operator==(const CandidateEvidence&) const = default;
  };

  struct CandidateEvidenceOutput {
    std::string baseText;
    std::vector<std::string> baseWords;
    std::vector<CandidateEvidence> candidates;
    bool operator==(const CandidateEvidenceOutput&) const = default;
  };

  // One transcript word; the token range is absent when skipped tokens lie inside the word.
  struct WordTiming {
    std::string word;
    double startTime = 0;
    double endTime = 0;
    std::optional<IndexRange> tokenRange;
    bool operator==(const WordTiming&) const = default;
  };

  struct NormalizedForm {
    std::string normalized;
    int64_t wordCount = 0;
    std::optional<std::string> matchedAlias;
    bool operator==(const NormalizedForm&) const = default;
  };

  VocabularyRescorer(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                     std::shared_ptr<const CtcTokenizer> ctcTokenizer, Config config);

  // Loads the CTC tokenizer from the directory (the 110M model folder when none is given).
  static VocabularyRescorer create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary, Config config,
                                   std::optional<std::filesystem::path> ctcModelDirectory = std::nullopt);

  const CtcKeywordSpotter& spotter() const { return spotter_; }
  const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
  const CtcTokenizer& ctcTokenizer() const { return *ctcTokenizer_; }
  const Config& config() const { return config_; }

  // Words from token timings: a piece that begins with "▁" or a space starts a word.
  static std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokenTimings);

  // --- Text normalization and similarity ---

  // Lower-cased letters, marks, numbers, apostrophes and hyphens; one space between words.
  static std::string normalizeForSimilarity(std::string_view text);
  // 1 − edit distance ÷ the longer length, over lower-cased user-perceived characters.
  static float stringSimilarity(std::string_view a, std::string_view b);
  static std::vector<NormalizedForm> normalizedForms(const std::string& canonicalTerm,
                                                     const std::vector<std::string>& aliases);
  // The term's forms, with the aliases of every term of the same lower-cased text.
  std::vector<NormalizedForm> buildNormalizedForms(const CustomVocabularyTerm& term) const;
  // Every term text and alias of the vocabulary, normalized; no empty entries.
  std::unordered_set<std::string> buildVocabularyNormalizedSet() const;

  // --- Transcript alignment in UTF-8 ---

  // The one way the words occur in order in the text with only non-alphanumeric characters
  // between them, as each word's lexical byte range; all absent when there is none or more
  // than one.
  static std::vector<std::optional<IndexRange>> alignBaseWordsToUTF8Ranges(std::string_view baseText,
                                                                          const std::vector<std::string>& baseWords);
  // The text between two byte offsets that fall on character boundaries.
  static std::optional<std::string> substring(std::string_view text, IndexRange utf8Range);
  // The byte range of a span of words, when the text there normalizes to the phrase.
  static std::optional<IndexRange> candidateBaseTextUTF8Range(IndexRange wordRange,
                                                             const std::vector<std::optional<IndexRange>>& alignedWordRanges,
                                                             std::string_view baseText, std::string_view basePhrase);

 private:
  CtcKeywordSpotter spotter_;
  CustomVocabularyContext vocabulary_;
  std::shared_ptr<const CtcTokenizer> ctcTokenizer_;
  Config config_;
};

}  // namespace sonveil
