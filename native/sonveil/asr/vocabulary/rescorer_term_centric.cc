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

}  // namespace

VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCTermCentric(
    const std::string& transcript, const std::vector<WordTiming>& wordTimings, const CtcLogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity,
    CandidateEvidenceCollector* candidateEvidence) const {
  if (wordTimings.empty() || logProbs.empty()) return {transcript, {}, false, {}};

  std::vector<ModifiedWord> modifiedWords;
  modifiedWords.reserve(wordTimings.size());
  for (const auto& w : wordTimings) modifiedWords.push_back({w.word, w.startTime, w.endTime});
  std::vector<PendingReplacement> pending;
  const auto vocabularySet = buildVocabularyNormalizedSet();
  const size_t wordCount = wordTimings.size();
  std::vector<std::string> normalizedWords;
  normalizedWords.reserve(wordCount);
  for (const auto& w : wordTimings) normalizedWords.push_back(normalizeForSimilarity(w.word));

  auto propose = [&](CandidateOrigin origin, const CustomVocabularyTerm& term, const std::vector<int64_t>& tokens,
                     size_t first, size_t length, std::string phrase, float similarity,
                     std::optional<std::string> alias) {
    CTCMatchCandidate candidate;
    candidate.origin = origin;
    candidate.originalPhrase = std::move(phrase);
    candidate.vocabTerm = term.text();
    candidate.matchedAlias = std::move(alias);
    candidate.vocabTokens = tokens;
    candidate.similarity = similarity;
    candidate.spanLength = static_cast<int64_t>(length);
    for (size_t i = first; i < first + length; ++i) candidate.spanIndices.push_back(static_cast<int64_t>(i));
    candidate.tokenRange = tokenRange(candidate.spanIndices, wordTimings);
    candidate.spanStartTime = wordTimings[first].startTime;
    candidate.spanEndTime = wordTimings[first + length - 1].endTime;
    const auto result = evaluateCTCMatch(candidate, logProbs, frameDuration, cbw, marginSeconds);
    const auto id = recordCandidateEvidence(candidate, result, candidateEvidence);
    if (result.shouldReplace) pending.push_back({id, std::move(candidate), result, similarity});
  };

  for (const auto& term : vocabulary_.terms) {
    if (characters(term.text()) < vocabulary_.minTermLength) continue;
    const auto& tokenList = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokenList || tokenList->empty()) continue;
    const std::vector<int64_t>& tokens = *tokenList;
    const auto forms = buildNormalizedForms(term);
    if (forms.empty()) continue;
    const std::string normalizedTerm = normalizeForSimilarity(term.text());
    std::unordered_set<std::string> formSet;
    std::vector<const NormalizedForm*> multiWord;
    std::vector<const NormalizedForm*> singleWord;
    for (const auto& form : forms) {
      formSet.insert(form.normalized);
      (form.wordCount > 1 ? multiWord : singleWord).push_back(&form);
    }
    const float threshold = term.minSimilarity().value_or(minSimilarity);
    // Another term's text or alias is left to that term.
    auto belongsElsewhere = [&](const std::string& normalized) {
      return vocabularySet.count(normalized) > 0 && formSet.count(normalized) == 0;
    };
    auto bestOf = [&](const std::string& text, const std::vector<const NormalizedForm*>& candidates, float& best,
                      std::optional<std::string>& alias) {
      bool improved = false;
      for (const NormalizedForm* form : candidates) {
        const float similarity = stringSimilarity(text, form->normalized);
        if (similarity > best) {
          best = similarity;
          alias = form->matchedAlias;
          improved = true;
        }
      }
      return improved;
    };

    if (!multiWord.empty()) {
      int64_t minWords = multiWord.front()->wordCount;
      int64_t maxWords = minWords;
      for (const NormalizedForm* form : multiWord) {
        minWords = std::min(minWords, form->wordCount);
        maxWords = std::max(maxWords, form->wordCount);
      }
      const int64_t shortest = std::max<int64_t>(minWords, 2);
      const int64_t longest = std::min<int64_t>(maxWords + 1, kLargestSpan);
      if (shortest > longest) continue;  // every multi-word form is too long: the whole term is skipped
      for (int64_t L = shortest; L <= longest && L <= static_cast<int64_t>(wordCount); ++L) {
        const auto length = static_cast<size_t>(L);
        for (size_t s = 0; s + length <= wordCount; ++s) {
          std::string spanText = phraseOf(wordTimings, s, length);
          const std::string normalizedSpan = normalizeForSimilarity(spanText);
          if (normalizedSpan.empty()) continue;
          float best = 0;
          std::optional<std::string> alias;
          bestOf(normalizedSpan, multiWord, best, alias);
          if (normalizedSpan == normalizedTerm || belongsElsewhere(normalizedSpan)) continue;
          if (best < std::max(threshold, kSpanFloor)) continue;
          propose(CandidateOrigin::termCentricMultiWord, term, tokens, s, length, std::move(spanText), best, alias);
        }
      }
    }

    if (singleWord.empty()) continue;
    const int64_t termLength = characters(term.text());
    auto matchesAlready = [&](const std::string& word) {
      return std::any_of(singleWord.begin(), singleWord.end(), [&](const NormalizedForm* form) {
        return stringSimilarity(word, form->normalized) >= kAlreadyMatches;
      });
    };
    for (size_t i = 0; i < wordCount; ++i) {
      const std::string& w = normalizedWords[i];
      if (w.empty() || w == normalizedTerm || belongsElsewhere(w)) continue;
      float best = 0;
      std::optional<std::string> alias;
      size_t length = 1;
      bestOf(w, singleWord, best, alias);
      const std::string* next = i + 1 < wordCount ? &normalizedWords[i + 1] : nullptr;
      const std::string* afterNext = i + 2 < wordCount ? &normalizedWords[i + 2] : nullptr;
      if (next && !next->empty() && termLength > 3 && !matchesAlready(*next)) {
        if (bestOf(w + *next, singleWord, best, alias)) length = 2;
      }
      if (next && !next->empty() && afterNext && !afterNext->empty() && termLength > 7 && !matchesAlready(*next) &&
          !matchesAlready(*afterNext)) {
        if (bestOf(w + *next + *afterNext, singleWord, best, alias)) length = 3;
      }
      float spanThreshold;
      std::vector<std::string> spanWords;
      if (length == 1) {
        spanThreshold = checkLengthRatioRules(w, term.text(), best, threshold);
      } else {
        spanThreshold = std::max(threshold, kSpanFloor);
        spanWords.assign(normalizedWords.begin() + static_cast<std::ptrdiff_t>(i),
                         normalizedWords.begin() + static_cast<std::ptrdiff_t>(i + length));
      }
      const auto stopword = checkStopwordRules(w, static_cast<int64_t>(length), spanWords, term.text(), spanThreshold);
      if (stopword.shouldSkip || best < stopword.adjustedMinSimilarity) continue;
      std::string phrase = length == 1 ? wordTimings[i].word : phraseOf(wordTimings, i, length);
      propose(CandidateOrigin::termCentricSingleWord, term, tokens, i, length, std::move(phrase), best, alias);
    }
  }

  if (config_.spotterRescueEnabled && static_cast<int64_t>(vocabulary_.terms.size()) <= kRescueVocabularyLimit) {
    collectSpotterAnchoredCandidates(wordTimings, logProbs, frameDuration, cbw, marginSeconds, vocabularySet, pending,
                                     candidateEvidence);
  }
  std::unordered_set<int64_t> replacedIndices;
  std::vector<RescoringResult> replacements;
  return finalizeReplacements(pending, modifiedWords, replacedIndices, replacements, candidateEvidence);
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
