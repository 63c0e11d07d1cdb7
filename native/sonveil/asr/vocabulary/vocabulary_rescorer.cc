#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

#include <algorithm>
#include <cmath>

#include "sonveil/asr/vocabulary/context_biasing_constants.h"
#include "sonveil/asr/vocabulary/vocabulary_internal.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

using vocabulary_detail::kMark;

bool startsWithBoundary(std::string_view text) { return text.starts_with(kMark) || text.starts_with(' '); }

}  // namespace

bool isWordBoundary(std::string_view text) { return startsWithBoundary(text); }

std::string stripWordBoundaryPrefix(std::string_view text) {
  if (text.starts_with(kMark)) return std::string(text.substr(kMark.size()));
  if (text.starts_with(' ')) return std::string(text.substr(1));
  return std::string(text);
}

const VocabularyRescorer::Config& VocabularyRescorer::Config::defaultConfig() {
  static const Config value = [] {
    using C = ContextBiasingConstants;
    Config c;
    c.useAdaptiveThresholds = C::defaultUseAdaptiveThresholds;
    c.referenceTokenCount = C::defaultReferenceTokenCount;
    c.shortTermCbwTaperPivot = C::defaultShortTermCbwTaperPivot();
    c.shortTermCbwTaperExponent = C::defaultShortTermCbwTaperExponent();
    c.spotterRescueMinSimilarity = C::defaultSpotterRescueMinSimilarity();
    c.spotterRescueMultiWordMinSimilarity = C::defaultSpotterRescueMultiWordMinSimilarity();
    c.spotterRescueEnabled = C::defaultSpotterRescueEnabled();
    return c;
  }();
  return value;
}

float VocabularyRescorer::Config::adaptiveCbw(float baseCbw, int64_t tokenCount) const {
  if (!useAdaptiveThresholds) return baseCbw;
  if (shortTermCbwTaperPivot >= 2 && tokenCount < shortTermCbwTaperPivot) {
    const float ratio = static_cast<float>(std::max<int64_t>(tokenCount, 1)) / static_cast<float>(shortTermCbwTaperPivot);
    return baseCbw * std::pow(ratio, shortTermCbwTaperExponent);
  }
  // A reference count below 1 would divide by zero or flip the sign: no growth then.
  if (referenceTokenCount >= 1 && tokenCount > referenceTokenCount) {
    const float ratio = static_cast<float>(tokenCount) / static_cast<float>(referenceTokenCount);
    return baseCbw * (1.0f + 0.3f * std::log2(ratio));
  }
  return baseCbw;
}

std::string_view VocabularyRescorer::rawValue(CandidateOrigin origin) {
  switch (origin) {
    case CandidateOrigin::termCentricSingleWord: return "termCentricSingleWord";
    case CandidateOrigin::termCentricMultiWord: return "termCentricMultiWord";
    case CandidateOrigin::spotterRescue: return "spotterRescue";
  }
  return {};
}

std::string_view VocabularyRescorer::rawValue(LegacyApplicationOutcome outcome) {
  switch (outcome) {
    case LegacyApplicationOutcome::applied: return "applied";
    case LegacyApplicationOutcome::rejectedByComparison: return "rejectedByComparison";
    case LegacyApplicationOutcome::unavailableEvidence: return "unavailableEvidence";
    case LegacyApplicationOutcome::supersededByOverlap: return "supersededByOverlap";
  }
  return {};
}

std::optional<VocabularyRescorer::CandidateOrigin> VocabularyRescorer::candidateOrigin(std::string_view raw) {
  for (auto origin : {CandidateOrigin::termCentricSingleWord, CandidateOrigin::termCentricMultiWord,
                      CandidateOrigin::spotterRescue}) {
    if (rawValue(origin) == raw) return origin;
  }
  return std::nullopt;
}

std::optional<VocabularyRescorer::LegacyApplicationOutcome> VocabularyRescorer::legacyApplicationOutcome(
    std::string_view raw) {
  for (auto outcome : {LegacyApplicationOutcome::applied, LegacyApplicationOutcome::rejectedByComparison,
                       LegacyApplicationOutcome::unavailableEvidence, LegacyApplicationOutcome::supersededByOverlap}) {
    if (rawValue(outcome) == raw) return outcome;
  }
  return std::nullopt;
}

VocabularyRescorer::VocabularyRescorer(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                                       std::shared_ptr<const CtcTokenizer> ctcTokenizer, Config config)
    : spotter_(std::move(spotter)),
      vocabulary_(std::move(vocabulary)),
      ctcTokenizer_(std::move(ctcTokenizer)),
      config_(config) {}

VocabularyRescorer VocabularyRescorer::create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                                              Config config, std::optional<std::filesystem::path> ctcModelDirectory) {
  auto tokenizer = CtcTokenizer::load(ctcModelDirectory ? *ctcModelDirectory : CtcTokenizer::getCtcModelDirectory());
  return VocabularyRescorer(std::move(spotter), std::move(vocabulary), std::move(tokenizer), config);
}

std::string VocabularyRescorer::phraseOf(const std::vector<WordTiming>& wordTimings, size_t first, size_t count) {
  std::string text;
  for (size_t i = first; i < first + count; ++i) {
    if (i > first) text += ' ';
    text += wordTimings[i].word;
  }
  return text;
}

std::vector<VocabularyRescorer::WordTiming> VocabularyRescorer::buildWordTimings(
    const std::vector<TokenTiming>& tokenTimings) {
  std::vector<WordTiming> words;
  std::string text;
  double start = 0;
  double end = 0;
  int64_t first = 0;
  int64_t onePastLast = 0;
  bool contiguous = true;
  auto close = [&] {
    std::string trimmed = vocab_unicode::trimmingBlanks(text);
    if (trimmed.empty()) return;
    words.push_back({std::move(trimmed), start, end,
                     contiguous ? std::optional<IndexRange>(IndexRange{first, onePastLast}) : std::nullopt});
  };
  for (size_t i = 0; i < tokenTimings.size(); ++i) {
    const TokenTiming& token = tokenTimings[i];
    const auto index = static_cast<int64_t>(i);
    if (token.token.empty() || token.token == "<blank>" || token.token == "<pad>") continue;
    if (startsWithBoundary(token.token) || text.empty()) {
      close();
      text = stripWordBoundaryPrefix(token.token);
      start = token.startTime;
      end = token.endTime;
      first = index;
      onePastLast = index + 1;
      contiguous = true;
    } else {
      text += token.token;
      end = token.endTime;
      contiguous = contiguous && index == onePastLast;
      onePastLast = index + 1;
    }
  }
  close();
  return words;
}

}  // namespace sonveil
