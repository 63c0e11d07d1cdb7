#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/multilingual/multilingual_chunk_pipeline.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The custom vocabulary of one multilingual stream: its terms, and the rules that turn them into
// the pipeline's decoding bias (NemotronVocabularyBias), which gives the terms' tokens a logit
// bonus at every logits-producing decode step. Like the pipeline it works on, not serialized
// itself.
class MultilingualCustomVocabulary {
 public:
  // Logs through the stream's logger.
  explicit MultilingualCustomVocabulary(const AppLogger& logger) : logger_(logger) {}

  void setTerms(std::vector<CustomVocabularyTerm> terms) { terms_ = std::move(terms); }

  // The pipeline's bias for the terms over its tokenizer, or none without terms or tokenizer.
  // When the only step decoder gives no logits, the logits-producing "decoder_joint" is loaded
  // from `folder` first (with `configuration`); without it the bias stays off. Never throws.
  void rebuildVocabularyBias(MultilingualChunkPipeline& pipeline, const std::optional<std::filesystem::path>& folder,
               const coreml::MLModelConfiguration& configuration) const;

 private:
  void loadLogitsStepDecoderForVocabulary(MultilingualChunkPipeline& pipeline,
                                          const std::optional<std::filesystem::path>& folder,
                                          const coreml::MLModelConfiguration& configuration) const;

  const AppLogger& logger_;
  std::vector<CustomVocabularyTerm> terms_;
};

}  // namespace sonveil
