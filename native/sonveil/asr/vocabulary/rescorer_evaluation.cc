#include <algorithm>
#include <cmath>
#include <limits>

#include "sonveil/asr/common/fixed_format.h"
#include "sonveil/asr/vocabulary/context_biasing_constants.h"
#include "sonveil/asr/vocabulary/vocabulary_internal.h"
#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

namespace vu = vocab_unicode;
using C = ContextBiasingConstants;

using vocabulary_detail::kMinusInfinity;

std::optional<float> finite(std::optional<float> value) {
  if (value && std::isfinite(*value)) return value;
  return std::nullopt;
}

// Seconds to a frame index, truncated toward zero; none when the number does not make one.
std::optional<int64_t> frameOf(double seconds, double frameDuration) {
  const double frames = std::trunc(seconds / frameDuration);
  if (!std::isfinite(frames) || std::fabs(frames) > 9.0e18) return std::nullopt;
  return static_cast<int64_t>(frames);
}

// The first user-perceived character of the term raised to upper case when the span begins
// with a capital letter and the term with a small one; the term as written otherwise.
std::string casedReplacement(const std::string& originalPhrase, const std::string& term) {
  std::string firstWord = originalPhrase;
  size_t start = originalPhrase.find_first_not_of(' ');
  if (start != std::string::npos) {
    const size_t end = originalPhrase.find(' ', start);
    firstWord = originalPhrase.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  if (firstWord.empty() || term.empty()) return term;
  if (!vu::isUppercaseLetter(vu::scalarAt(firstWord, 0)) || !vu::isLowercaseLetter(vu::scalarAt(term, 0))) return term;
  const auto bounds = vu::characterBoundaries(term);
  return vu::uppercased(term.substr(0, bounds[1])) + term.substr(bounds[1]);
}

}  // namespace

const std::unordered_set<std::string>& VocabularyRescorer::stopwords() {
  static const std::unordered_set<std::string> words = {
      "a",     "an",    "the",    "some",    "any",    "no",    "every",   "each",  "all",   "and",   "or",
      "but",   "so",    "if",     "then",    "than",   "as",    "in",      "on",    "at",    "to",    "for",
      "of",    "with",  "by",     "from",    "up",     "down",  "out",     "about", "into",  "over",  "after",
      "before", "between", "under", "is",    "are",    "was",   "were",    "be",    "been",  "being", "am",
      "have",  "has",   "had",    "do",      "does",   "did",   "will",    "would", "can",   "could", "go",
      "goes",  "went",  "come",   "comes",   "came",   "get",   "got",     "take",  "took",  "make",  "made",
      "say",   "said",  "see",    "saw",     "know",   "knew",  "think",   "thought", "i",   "you",   "he",
      "she",   "it",    "we",     "they",    "me",     "him",   "her",     "us",    "them",  "my",    "your",
      "his",   "its",   "our",    "their",   "this",   "that",  "these",   "those", "who",   "what",  "which",
      "where", "when",  "how",    "why",     "just",   "also",  "only",    "even",  "still", "now",   "here",
      "there", "very",  "well",   "back",    "way",    "own",   "new",     "old",   "good",  "great", "first",
      "last"};
  return words;
}

const std::unordered_set<std::string>& VocabularyRescorer::multiWordStopwords() {
  static const std::unordered_set<std::string> words = {
      "a",     "an",    "the",    "some",    "any",   "no",    "every", "each",  "all",   "and",   "or",
      "but",   "so",    "if",     "then",    "than",  "as",    "in",    "on",    "at",    "to",    "for",
      "of",    "with",  "by",     "from",    "up",    "down",  "out",   "about", "into",  "over",  "after",
      "before", "between", "under", "is",    "are",   "was",   "were",  "be",    "been",  "being", "am",
      "have",  "has",   "had",    "do",      "does",  "did",   "will",  "would", "can",   "could", "i",
      "you",   "he",    "she",    "it",      "we",    "they",  "me",    "him",   "her",   "us",    "them",
      "my",    "your",  "his",    "its",     "our",   "their", "this",  "that",  "these", "those", "who",
      "what",  "which", "where",  "when",    "how",   "why"};
  return words;
}

VocabularyRescorer::CTCMatchResult VocabularyRescorer::evaluateCTCMatch(const CTCMatchCandidate& candidate,
                                                                        const CtcLogProbs& logProbs,
                                                                        double frameDuration, float cbw,
                                                                        double marginSeconds) const {
  // The frame window; a duration or time that makes no frame gives an empty window, where
  // nothing can be scored and so nothing replaced.
  int64_t windowStart = 0;
  int64_t windowEnd = 0;
  if (frameDuration > 0) {
    const auto margin = frameOf(marginSeconds, frameDuration);
    const auto start = frameOf(candidate.spanStartTime, frameDuration);
    const auto end = frameOf(candidate.spanEndTime, frameDuration);
    if (margin && start && end) {
      windowStart = std::max<int64_t>(*start - *margin, 0);
      windowEnd = std::min<int64_t>(*end + *margin, static_cast<int64_t>(logProbs.size()));
    }
  }
  const int64_t blankId = spotter_.blankId();
  auto score = [&](const std::vector<int64_t>& tokens) {
    return CtcDPAlgorithm::ctcWordSpotConstrained(logProbs, tokens, windowStart, windowEnd, blankId).score;
  };

  float vocabularyScore = score(candidate.vocabTokens);
  size_t chosenTokenCount = candidate.vocabTokens.size();
  const auto plain = ctcTokenizer_->encodeWithoutBoundary(candidate.vocabTerm);
  if (!plain.empty() && plain != candidate.vocabTokens) {
    const float plainScore = score(plain);
    if (plainScore > vocabularyScore) {
      vocabularyScore = plainScore;
      chosenTokenCount = plain.size();
    }
  }

  CTCMatchResult result;
  const auto original = ctcTokenizer_->encode(candidate.originalPhrase);
  if (original.empty()) {
    result.originalScore = kMinusInfinity;
    result.boostedVocabScore = vocabularyScore;
    result.rawVocabularyCTCScore = finite(vocabularyScore);
    result.replacement = candidate.vocabTerm;
    result.reason = "Empty tokens for original phrase";
    return result;
  }
  const float originalScore = score(original);
  const float boost = config_.adaptiveCbw(cbw, static_cast<int64_t>(chosenTokenCount));
  const float boosted = vocabularyScore + boost;
  result.shouldReplace = originalScore < boosted;
  result.comparisonWasPerformed = true;
  result.originalScore = originalScore;
  result.boostedVocabScore = boosted;
  result.rawVocabularyCTCScore = finite(vocabularyScore);
  result.rawOriginalCTCScore = finite(originalScore);
  result.effectiveBoost = finite(boost);
  result.replacement = casedReplacement(candidate.originalPhrase, candidate.vocabTerm);
  result.reason = ctcComparisonReason(candidate.spanLength < 2 ? "CTC-vs-CTC" : "CTC-vs-CTC (multi-word)",
                                      candidate.vocabTerm, boosted, candidate.originalPhrase, originalScore,
                                      result.shouldReplace);
  return result;
}

VocabularyRescorer::StopwordDecision VocabularyRescorer::checkStopwordRules(const std::string& normalizedWord,
                                                                            int64_t spanLength,
                                                                            const std::vector<std::string>& spanWords,
                                                                            const std::string& /*vocabTerm*/,
                                                                            float currentSimilarity) {
  if (spanLength == 1) return {stopwords().count(normalizedWord) > 0, currentSimilarity};
  if (spanLength > 1) {
    for (const auto& word : spanWords) {
      if (multiWordStopwords().count(word)) {
        return {false, std::max(currentSimilarity, C::stopwordSpanSimilarity)};
      }
    }
  }
  return {false, currentSimilarity};
}

float VocabularyRescorer::checkLengthRatioRules(const std::string& normalizedWord, const std::string& vocabTerm,
                                                float /*currentSimilarity*/, float minSimilarity) {
  const auto wordLength = static_cast<int64_t>(vu::characterCount(normalizedWord));
  const auto termLength = static_cast<int64_t>(vu::characterCount(vocabTerm));
  if (termLength == 0) return minSimilarity;
  const float ratio = static_cast<float>(wordLength) / static_cast<float>(termLength);
  if (ratio < C::lengthRatioThreshold && wordLength <= C::shortWordMaxLength) {
    return std::max(minSimilarity, C::shortWordSimilarity);
  }
  return minSimilarity;
}

std::string VocabularyRescorer::ctcComparisonReason(const std::string& prefix, const std::string& vocabularyTerm,
                                                    float boostedVocabularyScore, const std::string& originalPhrase,
                                                    float originalScore, bool comparisonPassed) {
  return prefix + ": '" + vocabularyTerm + "'=" + formatFixed(boostedVocabularyScore, 2) + " " +
         (comparisonPassed ? ">" : "<=") + " '" + originalPhrase + "'=" + formatFixed(originalScore, 2);
}

std::string VocabularyRescorer::nonNumericComparisonReason(const std::string& legacyReason, bool comparisonWasPerformed,
                                                           bool comparisonPassed) {
  if (legacyReason.find(" > ") == std::string::npos && legacyReason.find(" <= ") == std::string::npos) {
    return legacyReason;
  }
  if (!comparisonWasPerformed) return "CTC comparison unavailable: required finite score evidence was missing";
  return std::string("CTC comparison ") + (comparisonPassed ? "passed" : "rejected") +
         ": one or more finite diagnostic scores were unavailable";
}

std::optional<IndexRange> VocabularyRescorer::tokenRange(const std::vector<int64_t>& wordIndices,
                                                         const std::vector<WordTiming>& wordTimings) {
  if (wordIndices.empty()) return std::nullopt;
  std::optional<IndexRange> range;
  for (size_t i = 0; i < wordIndices.size(); ++i) {
    const int64_t index = wordIndices[i];
    if (index < 0 || index >= static_cast<int64_t>(wordTimings.size())) return std::nullopt;
    if (i > 0 && index != wordIndices[i - 1] + 1) return std::nullopt;
    const auto& word = wordTimings[static_cast<size_t>(index)].tokenRange;
    if (!word) return std::nullopt;
    if (!range) {
      range = word;
    } else {
      if (word->lowerBound != range->upperBound) return std::nullopt;
      range->upperBound = word->upperBound;
    }
  }
  return range;
}

std::optional<int64_t> VocabularyRescorer::recordCandidateEvidence(const CTCMatchCandidate& candidate,
                                                                   const CTCMatchResult& result,
                                                                   CandidateEvidenceCollector* candidateEvidence) {
  if (!candidateEvidence) return std::nullopt;
  const auto id = static_cast<int64_t>(candidateEvidence->candidates.size());
  const auto& indices = candidate.spanIndices;
  IndexRange wordRange{0, 0};
  if (!indices.empty()) {
    bool consecutive = true;
    for (size_t i = 0; i < indices.size(); ++i) consecutive = consecutive && indices[i] == indices[0] + static_cast<int64_t>(i);
    if (consecutive) wordRange = {indices.front(), indices.back() + 1};
  }
  const auto utf8Range = candidateBaseTextUTF8Range(wordRange, candidateEvidence->alignedWordRanges,
                                                    candidateEvidence->baseText, candidate.originalPhrase);
  candidateEvidence->candidates.push_back(makeCandidateEvidence(id, candidate, result, wordRange, utf8Range));
  return id;
}

VocabularyRescorer::CandidateEvidence VocabularyRescorer::makeCandidateEvidence(
    int64_t candidateID, const CTCMatchCandidate& candidate, const CTCMatchResult& result, IndexRange wordRange,
    std::optional<IndexRange> baseTextUTF8Range) {
  CandidateEvidence evidence;
  evidence.candidateID = candidateID;
  evidence.origin = candidate.origin;
  evidence.basePhrase = candidate.originalPhrase;
  evidence.canonicalTerm = candidate.vocabTerm;
  evidence.matchedAlias = candidate.matchedAlias;
  evidence.similarity = candidate.similarity;
  evidence.rawVocabularyCTCScore = finite(result.rawVocabularyCTCScore);
  evidence.rawOriginalCTCScore = finite(result.rawOriginalCTCScore);
  evidence.effectiveBoost = finite(result.effectiveBoost);
  evidence.wordRange = wordRange;
  evidence.tokenRange = candidate.tokenRange;
  evidence.baseTextUTF8Range = baseTextUTF8Range;
  if (std::isfinite(candidate.spanStartTime)) evidence.startTime = candidate.spanStartTime;
  if (std::isfinite(candidate.spanEndTime)) evidence.endTime = candidate.spanEndTime;
  evidence.comparisonPassed = result.comparisonWasPerformed && result.shouldReplace;
  evidence.legacyOutcome = evidence.comparisonPassed       ? LegacyApplicationOutcome::applied
                           : result.comparisonWasPerformed ? LegacyApplicationOutcome::rejectedByComparison
                                                           : LegacyApplicationOutcome::unavailableEvidence;
  const bool scoresMissing = !evidence.rawVocabularyCTCScore || !evidence.rawOriginalCTCScore || !evidence.effectiveBoost;
  evidence.reason = scoresMissing ? nonNumericComparisonReason(result.reason, result.comparisonWasPerformed,
                                                               evidence.comparisonPassed)
                                  : result.reason;
  return evidence;
}

}  // namespace sonveil
