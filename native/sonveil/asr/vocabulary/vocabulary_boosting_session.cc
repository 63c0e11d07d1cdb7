#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"

#include <algorithm>
#include <unordered_set>

#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace {

constexpr double kMarginSeconds = 0.5;

const AppLogger& sessionLogger() {
  static const AppLogger instance("VocabBoosting");
  return instance;
}

// The terms with CTC ids: those that have them, the others tokenized (dropped when that gives
// nothing), with the lines the set-up logs.
std::vector<CustomVocabularyTerm> usableTerms(const std::vector<CustomVocabularyTerm>& terms,
                                              const std::filesystem::path& ctcDirectory) {
  auto hasIds = [](const CustomVocabularyTerm& t) { return t.ctcTokenIds() && !t.ctcTokenIds()->empty(); };
  if (std::all_of(terms.begin(), terms.end(), hasIds)) return terms;
  const auto tokenizer = CtcTokenizer::load(ctcDirectory);
  std::vector<CustomVocabularyTerm> kept;
  std::vector<std::string> dropped;
  int64_t tokenized = 0;
  for (const auto& term : terms) {
    if (hasIds(term)) {
      kept.push_back(term);
      continue;
    }
    auto ids = tokenizer->encode(term.text());
    if (ids.empty()) {
      dropped.push_back(term.text());
      continue;
    }
    kept.push_back(term.withCtcTokenIds(std::move(ids), term.tokenIds()));
    ++tokenized;
  }
  sessionLogger().info("Tokenized " + std::to_string(tokenized) + " vocabulary term(s) with the CTC tokenizer");
  for (const auto& text : dropped) {
    sessionLogger().warning("Vocabulary term '" + text + "' produced no CTC tokens; dropped");
  }
  return kept;
}

CustomVocabularyContext withTerms(const CustomVocabularyContext& vocabulary, std::vector<CustomVocabularyTerm> terms) {
  CustomVocabularyContext out = vocabulary;
  out.terms = std::move(terms);
  if (out.terms.empty()) {
    sessionLogger().warning("Vocabulary boosting configured with no usable terms; rescoring will be a no-op");
  }
  return out;
}

}  // namespace

VocabularyBoostingSession::VocabularyBoostingSession(const CustomVocabularyContext& vocabulary,
                                                     const CtcModels& ctcModels,
                                                     std::optional<VocabularyRescorer::Config> config)
    : vocabulary_(withTerms(vocabulary,
                            usableTerms(vocabulary.terms, CtcModels::defaultCacheDirectory(ctcModels.variant)))),
      spotter_(ctcModels, static_cast<int64_t>(ctcModels.vocabulary.size())),
      rescorer_(VocabularyRescorer::create(spotter_, vocabulary_,
                                           config ? *config : VocabularyRescorer::Config::defaultConfig(),
                                           CtcModels::defaultCacheDirectory(ctcModels.variant))),
      vocabSizeConfig_(ContextBiasingConstants::rescorerConfig(static_cast<int64_t>(vocabulary_.terms.size()))) {}

const VocabularyRescorer::Config& VocabularyBoostingSession::itnDefaultConfig() {
  static const VocabularyRescorer::Config value = [] {
    using C = ContextBiasingConstants;
    VocabularyRescorer::Config c;
    c.useAdaptiveThresholds = true;
    c.referenceTokenCount = 3;
    c.shortTermCbwTaperPivot = C::envInt("SONV_CBW_TAPER_PIVOT").value_or(1);
    c.shortTermCbwTaperExponent = C::envFloat("SONV_CBW_TAPER_EXP").value_or(2.0f);
    c.spotterRescueMinSimilarity = 0.3f;
    c.spotterRescueMultiWordMinSimilarity = 0.5f;
    c.spotterRescueEnabled = C::envBool("SONV_SPOTTER_RESCUE").value_or(true);
    return c;
  }();
  return value;
}

float VocabularyBoostingSession::similarityFloor() const {
  return std::max(vocabSizeConfig_.minSimilarity, vocabulary_.minSimilarity);
}

std::optional<VocabularyRescorer::RescoreOutput> VocabularyBoostingSession::rescore(
    const std::string& text, const std::vector<TokenTiming>& tokenTimings, std::span<const float> audioSamples) const {
  if (tokenTimings.empty() || audioSamples.empty()) return std::nullopt;
  CtcKeywordSpotter::SpotKeywordsResult spotted;
  try {
    spotted = spotter_.spotKeywordsWithLogProbs(audioSamples, vocabulary_, std::nullopt);
  } catch (const std::exception& e) {
    sessionLogger().warning("Vocabulary rescoring failed: " + platform::describe(e));
    return std::nullopt;
  }
  if (spotted.logProbs.empty()) {
    sessionLogger().debug("Vocabulary rescoring skipped: no log probs from CTC");
    return std::nullopt;
  }
  auto output = rescorer_.ctcTokenRescore(text, tokenTimings, spotted.logProbs, spotted.frameDuration,
                                          vocabSizeConfig_.cbw, kMarginSeconds, similarityFloor());
  auto detected = detectedTermTexts(std::move(spotted.detections));
  if (output.wasModified) {
    sessionLogger().info("Vocabulary rescoring applied " + std::to_string(output.replacements.size()) + " replacement(s)");
    for (const auto& r : output.replacements) {
      if (r.shouldReplace) {
        sessionLogger().debug("  '" + r.originalWord + "' \xE2\x86\x92 '" + r.replacementWord.value_or("") + "'");
      }
    }
    output.detectedTerms = std::move(detected);
    return output;
  }
  if (!detected.empty()) return VocabularyRescorer::RescoreOutput{text, std::move(output.replacements), false, std::move(detected)};
  return std::nullopt;
}

std::vector<std::string> VocabularyBoostingSession::detectedTermTexts(
    std::vector<CtcKeywordSpotter::KeywordDetection> detections) {
  std::stable_sort(detections.begin(), detections.end(),
                   [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
  std::unordered_set<std::string> taken;
  std::vector<std::string> texts;
  for (const auto& detection : detections) {
    if (taken.insert(detection.term.textLowercased()).second) texts.push_back(detection.term.text());
  }
  return texts;
}

}  // namespace sonveil
