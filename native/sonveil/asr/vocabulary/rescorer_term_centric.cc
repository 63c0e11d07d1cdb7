#include <algorithm>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

constexpr float kSpanFloor = 0.55f;
constexpr float kAlreadyMatches = 0.9f;
constexpr int64_t kLargestSpan = 4;
constexpr int64_t kRescueVocabularyLimit = 10;

int64_t characters(const std::string& text) { return static_cast<int64_t>(vocab_unicode::characterCount(text)); }

// Raises `best` (and its alias) to the closest of the forms; whether any form came closer.
bool improveWithClosestForm(const std::string& text,
                            const std::vector<const VocabularyRescorer::NormalizedForm*>& candidates, float& best,
                            std::optional<std::string>& alias) {
  bool improved = false;
  for (const VocabularyRescorer::NormalizedForm* form : candidates) {
    const float similarity = VocabularyRescorer::stringSimilarity(text, form->normalized);
    if (similarity > best) {
      best = similarity;
      alias = form->matchedAlias;
      improved = true;
    }
  }
  return improved;
}

}  // namespace

// One term-centric pass over the words of a transcript, collecting the replacements worth making.
struct VocabularyRescorer::TermCentricScan {
  // One vocabulary term with its normalized forms, split by word count.
  struct Term {
    const CustomVocabularyTerm& term;
    const std::vector<int64_t>& tokens;
    std::string normalized;
    std::unordered_set<std::string> formSet;
    std::vector<const NormalizedForm*> multiWord;
    std::vector<const NormalizedForm*> singleWord;
    float threshold = 0;
  };

  const VocabularyRescorer& rescorer;
  const std::vector<WordTiming>& wordTimings;
  const CtcLogProbs& logProbs;
  double frameDuration;
  float cbw;
  double marginSeconds;
  CandidateEvidenceCollector* candidateEvidence;
  std::unordered_set<std::string> vocabularySet;
  std::vector<std::string> normalizedWords;
  // The normalized text of each span of 2 to 4 words, by length and first word, made when a term
  // first asks for it: normalizing every span again for every term made the pass cost a
  // normalization per term and span.
  std::vector<std::vector<std::optional<std::string>>> normalizedSpans;
  std::vector<PendingReplacement> pending;

  const std::string& normalizedSpan(size_t first, size_t length) {
    std::optional<std::string>& span = normalizedSpans[length - 2][first];
    if (!span) span = normalizeForSimilarity(phraseOf(wordTimings, first, length));
    return *span;
  }

  void scanTerm(const CustomVocabularyTerm& term, float minSimilarity) {
    if (characters(term.text()) < rescorer.vocabulary_.minTermLength) return;
    const auto& tokenList = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokenList || tokenList->empty()) return;
    const auto forms = rescorer.buildNormalizedForms(term);
    if (forms.empty()) return;
    Term t{term, *tokenList, normalizeForSimilarity(term.text()), {}, {}, {}, 0};
    for (const auto& form : forms) {
      t.formSet.insert(form.normalized);
      (form.wordCount > 1 ? t.multiWord : t.singleWord).push_back(&form);
    }
    t.threshold = term.minSimilarity().value_or(minSimilarity);
    if (!t.multiWord.empty() && !scanMultiWordSpans(t)) return;
    if (!t.singleWord.empty()) scanSingleWords(t);
  }

  // Another term's text or alias is left to that term.
  bool belongsElsewhere(const Term& t, const std::string& normalized) const {
    return vocabularySet.count(normalized) > 0 && t.formSet.count(normalized) == 0;
  }

  // Spans of two words up to one more than the longest multi-word form; false when every
  // multi-word form is too long, which skips the whole term.
  bool scanMultiWordSpans(const Term& t) {
    int64_t minWords = t.multiWord.front()->wordCount;
    int64_t maxWords = minWords;
    for (const NormalizedForm* form : t.multiWord) {
      minWords = std::min(minWords, form->wordCount);
      maxWords = std::max(maxWords, form->wordCount);
    }
    const int64_t shortest = std::max<int64_t>(minWords, 2);
    const int64_t longest = std::min<int64_t>(maxWords + 1, kLargestSpan);
    if (shortest > longest) return false;
    const size_t wordCount = wordTimings.size();
    for (int64_t L = shortest; L <= longest && L <= static_cast<int64_t>(wordCount); ++L) {
      const auto length = static_cast<size_t>(L);
      for (size_t s = 0; s + length <= wordCount; ++s) {
        const std::string& normalized = normalizedSpan(s, length);
        if (normalized.empty()) continue;
        float best = 0;
        std::optional<std::string> alias;
        improveWithClosestForm(normalized, t.multiWord, best, alias);
        if (normalized == t.normalized || belongsElsewhere(t, normalized)) continue;
        if (best < std::max(t.threshold, kSpanFloor)) continue;
        propose(CandidateOrigin::termCentricMultiWord, t, s, length, phraseOf(wordTimings, s, length), best, alias);
      }
    }
    return true;
  }

  // Each word, or it joined with the next one or two words when that comes closer.
  void scanSingleWords(const Term& t) {
    const size_t wordCount = wordTimings.size();
    const int64_t termLength = characters(t.term.text());
    auto matchesAlready = [&](const std::string& word) {
      return std::any_of(t.singleWord.begin(), t.singleWord.end(), [&](const NormalizedForm* form) {
        return stringSimilarity(word, form->normalized) >= kAlreadyMatches;
      });
    };
    for (size_t i = 0; i < wordCount; ++i) {
      const std::string& w = normalizedWords[i];
      if (w.empty() || w == t.normalized || belongsElsewhere(t, w)) continue;
      float best = 0;
      std::optional<std::string> alias;
      size_t length = 1;
      improveWithClosestForm(w, t.singleWord, best, alias);
      const std::string* next = i + 1 < wordCount ? &normalizedWords[i + 1] : nullptr;
      const std::string* afterNext = i + 2 < wordCount ? &normalizedWords[i + 2] : nullptr;
      if (next && !next->empty() && termLength > 3 && !matchesAlready(*next)) {
        if (improveWithClosestForm(w + *next, t.singleWord, best, alias)) length = 2;
      }
      if (next && !next->empty() && afterNext && !afterNext->empty() && termLength > 7 && !matchesAlready(*next) &&
          !matchesAlready(*afterNext)) {
        if (improveWithClosestForm(w + *next + *afterNext, t.singleWord, best, alias)) length = 3;
      }
      float spanThreshold;
      std::vector<std::string> spanWords;
      if (length == 1) {
        spanThreshold = checkLengthRatioRules(w, t.term.text(), best, t.threshold);
      } else {
        spanThreshold = std::max(t.threshold, kSpanFloor);
        spanWords.assign(normalizedWords.begin() + static_cast<std::ptrdiff_t>(i),
                         normalizedWords.begin() + static_cast<std::ptrdiff_t>(i + length));
      }
      const auto stopword =
          checkStopwordRules(w, static_cast<int64_t>(length), spanWords, t.term.text(), spanThreshold);
      if (stopword.shouldSkip || best < stopword.adjustedMinSimilarity) continue;
      std::string phrase = length == 1 ? wordTimings[i].word : phraseOf(wordTimings, i, length);
      propose(CandidateOrigin::termCentricSingleWord, t, i, length, std::move(phrase), best, alias);
    }
  }

  // Scores the span against the term's tokens, records the evidence and keeps a replacement.
  void propose(CandidateOrigin origin, const Term& t, size_t first, size_t length, std::string phrase,
               float similarity, std::optional<std::string> alias) {
    CTCMatchCandidate candidate;
    candidate.origin = origin;
    candidate.originalPhrase = std::move(phrase);
    candidate.vocabTerm = t.term.text();
    candidate.matchedAlias = std::move(alias);
    candidate.vocabTokens = t.tokens;
    candidate.similarity = similarity;
    candidate.spanLength = static_cast<int64_t>(length);
    for (size_t i = first; i < first + length; ++i) candidate.spanIndices.push_back(static_cast<int64_t>(i));
    candidate.tokenRange = tokenRange(candidate.spanIndices, wordTimings);
    candidate.spanStartTime = wordTimings[first].startTime;
    candidate.spanEndTime = wordTimings[first + length - 1].endTime;
    const auto result = rescorer.evaluateCTCMatch(candidate, logProbs, frameDuration, cbw, marginSeconds);
    const auto id = recordCandidateEvidence(candidate, result, candidateEvidence);
    if (result.shouldReplace) pending.push_back({id, std::move(candidate), result, similarity});
  }
};

VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCTermCentric(
    const std::string& transcript, const std::vector<WordTiming>& wordTimings, const CtcLogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity,
    CandidateEvidenceCollector* candidateEvidence) const {
  if (wordTimings.empty() || logProbs.empty()) return {transcript, {}, false, {}};

  std::vector<ModifiedWord> modifiedWords;
  modifiedWords.reserve(wordTimings.size());
  for (const auto& w : wordTimings) modifiedWords.push_back({w.word, w.startTime, w.endTime});
  TermCentricScan scan{*this, wordTimings, logProbs, frameDuration, cbw, marginSeconds, candidateEvidence,
                       buildVocabularyNormalizedSet(), {}, {}, {}};
  scan.normalizedWords.reserve(wordTimings.size());
  for (const auto& w : wordTimings) scan.normalizedWords.push_back(normalizeForSimilarity(w.word));
  scan.normalizedSpans.assign(kLargestSpan - 1, std::vector<std::optional<std::string>>(wordTimings.size()));
  for (const auto& term : vocabulary_.terms) scan.scanTerm(term, minSimilarity);

  if (config_.spotterRescueEnabled && static_cast<int64_t>(vocabulary_.terms.size()) <= kRescueVocabularyLimit) {
    collectSpotterAnchoredCandidates(wordTimings, logProbs, frameDuration, cbw, marginSeconds, scan.vocabularySet,
                                     scan.pending, candidateEvidence);
  }
  std::unordered_set<int64_t> replacedIndices;
  std::vector<RescoringResult> replacements;
  return finalizeReplacements(scan.pending, modifiedWords, replacedIndices, replacements, candidateEvidence);
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::ctcTokenRescore(const std::string& transcript,
                                                                      const std::vector<TokenTiming>& tokenTimings,
                                                                      const CtcLogProbs& logProbs,
                                                                      double frameDuration, float cbw,
                                                                      double marginSeconds, float minSimilarity) const {
  return rescoreWithConstrainedCTCTermCentric(transcript, buildWordTimings(tokenTimings), logProbs, frameDuration, cbw,
                                              marginSeconds, minSimilarity, nullptr);
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::evaluateTokenCandidates(
    const std::string& transcript, const std::vector<TokenTiming>& tokenTimings, const CtcLogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity,
    CandidateEvidenceCollector* candidateEvidence) const {
  const auto words = buildWordTimings(tokenTimings);
  if (candidateEvidence) {
    candidateEvidence->baseText = transcript;
    candidateEvidence->baseWords.clear();
    for (const auto& w : words) candidateEvidence->baseWords.push_back(w.word);
    candidateEvidence->alignedWordRanges = alignBaseWordsToUTF8Ranges(transcript, candidateEvidence->baseWords);
  }
  return rescoreWithConstrainedCTCTermCentric(transcript, words, logProbs, frameDuration, cbw, marginSeconds,
                                              minSimilarity, candidateEvidence);
}

VocabularyRescorer::CandidateEvidenceOutput VocabularyRescorer::ctcTokenEvaluateCandidates(
    const std::string& transcript, const std::vector<TokenTiming>& tokenTimings, const CtcLogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity) const {
  CandidateEvidenceCollector collector;
  evaluateTokenCandidates(transcript, tokenTimings, logProbs, frameDuration, cbw, marginSeconds, minSimilarity,
                          &collector);
  return {transcript, std::move(collector.baseWords), std::move(collector.candidates)};
}

}  // namespace sonveil
