#include <algorithm>
#include <cmath>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

constexpr float kRescueMinScore = -10.0f;
constexpr double kFallbackRadiusSeconds = 0.5;

}  // namespace

void VocabularyRescorer::collectSpotterAnchoredCandidates(
    const std::vector<WordTiming>& wordTimings, const CtcLogProbs& logProbs, double frameDuration, float cbw,
    double marginSeconds, const std::unordered_set<std::string>& vocabularyNormalizedSet,
    std::vector<PendingReplacement>& pendingReplacements, CandidateEvidenceCollector* candidateEvidence) const {
  auto detections = spotter_.search(logProbs, frameDuration, vocabulary_, kRescueMinScore);
  if (detections.empty()) return;
  std::stable_sort(detections.begin(), detections.end(),
                   [](const auto& a, const auto& b) { return a.score > b.score; });
  std::unordered_set<std::string> seen;
  for (const auto& detection : detections) {
    const CustomVocabularyTerm& term = detection.term;
    if (static_cast<int64_t>(vocab_unicode::characterCount(term.text())) < vocabulary_.minTermLength) continue;
    const auto span = wordIndices(wordTimings, detection.startTime, detection.endTime, kFallbackRadiusSeconds);
    if (span.empty() || span.size() > 4) continue;
    const std::string key = term.textLowercased() + ":" + std::to_string(span.front()) + ":" + std::to_string(span.size());
    if (!seen.insert(key).second) continue;

    const std::string spanText = phraseOf(wordTimings, static_cast<size_t>(span.front()), span.size());
    const std::string normalizedSpan = normalizeForSimilarity(spanText);
    const auto forms = buildNormalizedForms(term);
    const bool isForm = std::any_of(forms.begin(), forms.end(),
                                    [&](const NormalizedForm& f) { return f.normalized == normalizedSpan; });
    if (vocabularyNormalizedSet.count(normalizedSpan) && !isForm) continue;  // another term is there
    if (normalizedSpan == normalizeForSimilarity(term.text()) || isForm) continue;  // the term is there

    const auto& tokens = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokens || tokens->empty()) continue;

    std::vector<std::string> normalizedWords;
    for (int64_t index : span) normalizedWords.push_back(normalizeForSimilarity(wordTimings[static_cast<size_t>(index)].word));
    const bool allStopwords = std::all_of(normalizedWords.begin(), normalizedWords.end(),
                                          [](const std::string& w) { return stopwords().count(w) > 0; });
    if (allStopwords) continue;

    float best = 0;
    std::optional<std::string> alias;
    for (const auto& form : forms) {
      const float similarity = stringSimilarity(normalizedSpan, form.normalized);
      if (similarity > best) {
        best = similarity;
        alias = form.matchedAlias;
      }
    }
    float floor = span.size() == 1 ? config_.spotterRescueMinSimilarity : config_.spotterRescueMultiWordMinSimilarity;
    floor = std::max(floor, term.minSimilarity().value_or(0.0f));
    if (floor > best) continue;

    CTCMatchCandidate candidate;
    candidate.origin = CandidateOrigin::spotterRescue;
    candidate.originalPhrase = spanText;
    candidate.vocabTerm = term.text();
    candidate.matchedAlias = alias;
    candidate.vocabTokens = *tokens;
    candidate.similarity = best;
    candidate.spanLength = static_cast<int64_t>(span.size());
    candidate.spanIndices = span;
    candidate.tokenRange = tokenRange(span, wordTimings);
    candidate.spanStartTime = wordTimings[static_cast<size_t>(span.front())].startTime;
    candidate.spanEndTime = wordTimings[static_cast<size_t>(span.back())].endTime;
    const auto result = evaluateCTCMatch(candidate, logProbs, frameDuration, cbw, marginSeconds);
    const auto id = recordCandidateEvidence(candidate, result, candidateEvidence);
    if (result.shouldReplace) pendingReplacements.push_back({id, std::move(candidate), result, best});
  }
}

std::vector<int64_t> VocabularyRescorer::wordIndices(const std::vector<WordTiming>& wordTimings, double start,
                                                     double end, double fallbackRadius) {
  if (wordTimings.empty() || !(start < end)) return {};
  std::vector<int64_t> under;
  for (size_t i = 0; i < wordTimings.size(); ++i) {
    const auto& word = wordTimings[i];
    if (word.startTime > end) break;
    if (word.endTime >= start) under.push_back(static_cast<int64_t>(i));
  }
  if (under.empty()) {
    const auto nearest = nearestWord(wordTimings, (start + end) / 2);
    if (nearest && nearest->delta <= fallbackRadius) return {nearest->index};
    return {};
  }
  size_t run = 1;
  while (run < under.size() && under[run] == under[0] + static_cast<int64_t>(run)) ++run;
  under.resize(run);
  return under;
}

std::optional<VocabularyRescorer::NearestWord> VocabularyRescorer::nearestWord(const std::vector<WordTiming>& wordTimings,
                                                                               double center) {
  std::optional<NearestWord> nearest;
  for (size_t i = 0; i < wordTimings.size(); ++i) {
    const double delta = std::fabs((wordTimings[i].startTime + wordTimings[i].endTime) / 2 - center);
    if (!nearest || delta < nearest->delta) nearest = NearestWord{static_cast<int64_t>(i), delta};
  }
  return nearest;
}

std::vector<VocabularyRescorer::PendingReplacement> VocabularyRescorer::arbitratePendingReplacements(
    const std::vector<PendingReplacement>& pending, const std::unordered_set<int64_t>& occupiedIndices) {
  std::vector<const PendingReplacement*> order;
  for (const auto& p : pending) order.push_back(&p);
  auto bucket = [](float similarity) { return std::round(similarity / 0.05f); };
  std::stable_sort(order.begin(), order.end(), [&](const PendingReplacement* a, const PendingReplacement* b) {
    const float ba = bucket(a->similarity);
    const float bb = bucket(b->similarity);
    if (ba != bb) return ba > bb;
    if (a->candidate.spanLength != b->candidate.spanLength) return a->candidate.spanLength < b->candidate.spanLength;
    return a->similarity > b->similarity;
  });
  std::unordered_set<int64_t> occupied = occupiedIndices;
  std::vector<PendingReplacement> accepted;
  for (const PendingReplacement* p : order) {
    const auto& indices = p->candidate.spanIndices;
    if (std::any_of(indices.begin(), indices.end(), [&](int64_t i) { return occupied.count(i) > 0; })) continue;
    occupied.insert(indices.begin(), indices.end());
    accepted.push_back(*p);
  }
  return accepted;
}

void VocabularyRescorer::applyReplacement(const CTCMatchResult& result, const CTCMatchCandidate& candidate,
                                          std::vector<ModifiedWord>& modifiedWords,
                                          std::unordered_set<int64_t>& replacedIndices,
                                          std::vector<RescoringResult>& replacements) {
  const auto& indices = candidate.spanIndices;
  if (indices.empty()) return;
  for (size_t i = 0; i < indices.size(); ++i) {
    const int64_t index = indices[i];
    if (index >= 0 && index < static_cast<int64_t>(modifiedWords.size())) {
      modifiedWords[static_cast<size_t>(index)].word = i == 0 ? result.replacement : std::string();
    }
    replacedIndices.insert(index);
  }
  replacements.push_back({candidate.originalPhrase, result.originalScore, result.replacement, result.boostedVocabScore,
                          true, result.reason});
}

void VocabularyRescorer::reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                                 const std::unordered_set<int64_t>& appliedCandidateIDs) {
  for (auto& evidence : candidates) {
    if (!evidence.comparisonPassed) continue;
    evidence.legacyOutcome = appliedCandidateIDs.count(evidence.candidateID) ? LegacyApplicationOutcome::applied
                                                                            : LegacyApplicationOutcome::supersededByOverlap;
  }
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::finalizeReplacements(
    const std::vector<PendingReplacement>& pendingReplacements, std::vector<ModifiedWord>& modifiedWords,
    std::unordered_set<int64_t>& replacedIndices, std::vector<RescoringResult>& replacements,
    CandidateEvidenceCollector* candidateEvidence) {
  std::unordered_set<int64_t> applied;
  for (const auto& accepted : arbitratePendingReplacements(pendingReplacements, replacedIndices)) {
    applyReplacement(accepted.result, accepted.candidate, modifiedWords, replacedIndices, replacements);
    if (accepted.candidateID) applied.insert(*accepted.candidateID);
  }
  if (candidateEvidence) reconcileLegacyOutcomes(candidateEvidence->candidates, applied);
  RescoreOutput output;
  for (const auto& word : modifiedWords) {
    if (word.word.empty()) continue;
    if (!output.text.empty()) output.text += ' ';
    output.text += word.word;
  }
  output.replacements = replacements;
  output.wasModified = !output.replacements.empty();
  return output;
}

}  // namespace sonveil
