#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sonveil/asr/common/token_timing.h"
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

  // --- Candidates and their evaluation ---

  // A proposed replacement of a span of one to four transcript words by a term.
  struct CTCMatchCandidate {
    CandidateOrigin origin = CandidateOrigin::termCentricSingleWord;
    std::string originalPhrase;  // the span's words joined by single spaces
    std::string vocabTerm;       // the term's canonical text, also when an alias matched
    std::optional<std::string> matchedAlias;
    std::vector<int64_t> vocabTokens;
    float similarity = 0;
    int64_t spanLength = 0;
    std::vector<int64_t> spanIndices;
    std::optional<IndexRange> tokenRange;
    double spanStartTime = 0;
    double spanEndTime = 0;
    bool operator==(const CTCMatchCandidate&) const = default;
  };

  struct CTCMatchResult {
    bool shouldReplace = false;
    bool comparisonWasPerformed = false;
    float originalScore = 0;
    float boostedVocabScore = 0;
    std::optional<float> rawVocabularyCTCScore;
    std::optional<float> rawOriginalCTCScore;
    std::optional<float> effectiveBoost;
    std::string replacement;
    std::string reason;
    bool operator==(const CTCMatchResult&) const = default;
  };

  struct PendingReplacement {
    std::optional<int64_t> candidateID;
    CTCMatchCandidate candidate;
    CTCMatchResult result;
    float similarity = 0;
  };

  // Gathers one evidence record per evaluated candidate; ids are positions in `candidates`.
  struct CandidateEvidenceCollector {
    std::string baseText;
    std::vector<std::string> baseWords;
    std::vector<std::optional<IndexRange>> alignedWordRanges;
    std::vector<CandidateEvidence> candidates;
  };

  struct StopwordDecision {
    bool shouldSkip = false;
    float adjustedMinSimilarity = 0;
    bool operator==(const StopwordDecision&) const = default;
  };

  // Lower-case stopwords: 122 for single-word spans and the rescue, 83 for multi-word spans.
  static const std::unordered_set<std::string>& stopwords();
  static const std::unordered_set<std::string>& multiWordStopwords();

  // The term's constrained CTC score (plus the adaptive boost) against the span's, over the
  // span's frames widened by the margin.
  CTCMatchResult evaluateCTCMatch(const CTCMatchCandidate& candidate, const CtcLogProbs& logProbs,
                                  double frameDuration, float cbw, double marginSeconds) const;
  static StopwordDecision checkStopwordRules(const std::string& normalizedWord, int64_t spanLength,
                                             const std::vector<std::string>& spanWords, const std::string& vocabTerm,
                                             float currentSimilarity);
  static float checkLengthRatioRules(const std::string& normalizedWord, const std::string& vocabTerm,
                                     float currentSimilarity, float minSimilarity);
  static std::string ctcComparisonReason(const std::string& prefix, const std::string& vocabularyTerm,
                                         float boostedVocabularyScore, const std::string& originalPhrase,
                                         float originalScore, bool comparisonPassed);
  static std::string nonNumericComparisonReason(const std::string& legacyReason, bool comparisonWasPerformed,
                                                bool comparisonPassed);
  // The token indices of a span of consecutive words, when every word has one and they join.
  static std::optional<IndexRange> tokenRange(const std::vector<int64_t>& wordIndices,
                                              const std::vector<WordTiming>& wordTimings);
  static std::optional<int64_t> recordCandidateEvidence(const CTCMatchCandidate& candidate, const CTCMatchResult& result,
                                                        CandidateEvidenceCollector* candidateEvidence);
  static CandidateEvidence makeCandidateEvidence(int64_t candidateID, const CTCMatchCandidate& candidate,
                                                 const CTCMatchResult& result, IndexRange wordRange,
                                                 std::optional<IndexRange> baseTextUTF8Range);

  // --- Spotter-anchored rescue and arbitration ---

  struct ModifiedWord {
    std::string word;
    double startTime = 0;
    double endTime = 0;
  };

  struct NearestWord {
    int64_t index = 0;
    double delta = 0;
    bool operator==(const NearestWord&) const = default;
  };

  // Spans under the spotter's detections of the vocabulary's terms, evaluated like any candidate.
  void collectSpotterAnchoredCandidates(const std::vector<WordTiming>& wordTimings, const CtcLogProbs& logProbs,
                                        double frameDuration, float cbw, double marginSeconds,
                                        const std::unordered_set<std::string>& vocabularyNormalizedSet,
                                        std::vector<PendingReplacement>& pendingReplacements,
                                        CandidateEvidenceCollector* candidateEvidence) const;
  static std::vector<int64_t> wordIndices(const std::vector<WordTiming>& wordTimings, double start, double end,
                                          double fallbackRadius);
  static std::optional<NearestWord> nearestWord(const std::vector<WordTiming>& wordTimings, double center);
  // Accepted replacements, best first, none sharing a word with another or with the occupied set.
  static std::vector<PendingReplacement> arbitratePendingReplacements(const std::vector<PendingReplacement>& pending,
                                                                      const std::unordered_set<int64_t>& occupiedIndices);
  static void applyReplacement(const CTCMatchResult& result, const CTCMatchCandidate& candidate,
                               std::vector<ModifiedWord>& modifiedWords, std::unordered_set<int64_t>& replacedIndices,
                               std::vector<RescoringResult>& replacements);
  static void reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                      const std::unordered_set<int64_t>& appliedCandidateIDs);
  static RescoreOutput finalizeReplacements(const std::vector<PendingReplacement>& pendingReplacements,
                                            std::vector<ModifiedWord>& modifiedWords,
                                            std::unordered_set<int64_t>& replacedIndices,
                                            std::vector<RescoringResult>& replacements,
                                            CandidateEvidenceCollector* candidateEvidence);

  // --- Rescoring passes ---

  // Walks the vocabulary term by term over the whole transcript (multi-word forms against
  // windows of two to four words, single-word forms against each word and the word glued to
  // its next one or two), evaluates every similar span, adds the rescue for small vocabularies
  // and applies the arbitrated winners. The transcript comes back as given when there are no
  // words or no frames.
  RescoreOutput rescoreWithConstrainedCTCTermCentric(const std::string& transcript,
                                                     const std::vector<WordTiming>& wordTimings,
                                                     const CtcLogProbs& logProbs, double frameDuration, float cbw,
                                                     double marginSeconds, float minSimilarity,
                                                     CandidateEvidenceCollector* candidateEvidence) const;
  // The term-centric pass over the words of the token timings.
  RescoreOutput ctcTokenRescore(const std::string& transcript, const std::vector<TokenTiming>& tokenTimings,
                                const CtcLogProbs& logProbs, double frameDuration, float cbw, double marginSeconds,
                                float minSimilarity) const;
  // Every candidate the pass evaluated, with its scores and settled outcome.
  CandidateEvidenceOutput ctcTokenEvaluateCandidates(const std::string& transcript,
                                                     const std::vector<TokenTiming>& tokenTimings,
                                                     const CtcLogProbs& logProbs, double frameDuration, float cbw,
                                                     double marginSeconds, float minSimilarity) const;
  RescoreOutput evaluateTokenCandidates(const std::string& transcript, const std::vector<TokenTiming>& tokenTimings,
                                        const CtcLogProbs& logProbs, double frameDuration, float cbw,
                                        double marginSeconds, float minSimilarity,
                                        CandidateEvidenceCollector* candidateEvidence) const;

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
  struct TermCentricScan;

  // The words first ..< first + count, as written, joined by single spaces.
  static std::string phraseOf(const std::vector<WordTiming>& wordTimings, size_t first, size_t count);

  CtcKeywordSpotter spotter_;
  CustomVocabularyContext vocabulary_;
  std::shared_ptr<const CtcTokenizer> ctcTokenizer_;
  Config config_;
};

}  // namespace sonveil
