#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/vocabulary/context_biasing_constants.h"
#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"
#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil {

// Binds one vocabulary to one loaded CTC model set and corrects stretches of finished text
// against their audio. Construction does the expensive set-up (tokenizing terms without CTC
// ids, loading the rescorer's tokenizer); each rescore runs the CTC models once. Immutable.
class VocabularyBoostingSession {
 public:
  // Throws what loading the CTC tokenizer of the model set's variant folder throws.
  VocabularyBoostingSession(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                            std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // The corrected text, the replacements and the terms heard, or none when there is nothing
  // to report. Token times are seconds from the first sample given. Never throws: a failure of
  // the CTC models is logged and gives none.
  std::optional<VocabularyRescorer::RescoreOutput> rescore(const std::string& text,
                                                           const std::vector<TokenTiming>& tokenTimings,
                                                           std::span<const float> audioSamples) const;

  // The usable terms (each with CTC ids) and the thresholds of the vocabulary given.
  const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
  const ContextBiasingConstants::VocabSizeConfig& vocabSizeConfig() const { return vocabSizeConfig_; }
  const VocabularyRescorer& rescorer() const { return rescorer_; }
  // The similarity a span must reach: the larger of the size preset's and the vocabulary's.
  float similarityFloor() const;

  // The configuration the Unified engines give their session: the taper and the rescue switch
  // from the environment (read once per process), rescue floors 0.3 and 0.5.
  static const VocabularyRescorer::Config& itnDefaultConfig();

 private:
  static std::vector<std::string> detectedTermTexts(std::vector<CtcKeywordSpotter::KeywordDetection> detections);

  CustomVocabularyContext vocabulary_;
  CtcKeywordSpotter spotter_;
  VocabularyRescorer rescorer_;
  ContextBiasingConstants::VocabSizeConfig vocabSizeConfig_;
};

}  // namespace sonveil
