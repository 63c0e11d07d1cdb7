#include "sonveil/asr/multilingual/multilingual_custom_vocabulary.h"

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_model_files.h"

namespace sonveil {

void MultilingualCustomVocabulary::rebuildVocabularyBias(MultilingualChunkPipeline& pipeline,
                                           const std::optional<std::filesystem::path>& folder,
                                           const coreml::MLModelConfiguration& configuration) const {
  MultilingualModelSet& models = pipeline.models;
  if (terms_.empty() || !models.tokenizer) {
    pipeline.bias.reset();
    return;
  }
  if (!models.decoderJointNoEncProj) {
    const bool stepAsset = models.decoderJointArgmax || models.decoderJoint || models.hasBarePath();
    const bool logitsStep = models.decoderJoint || models.hasBarePath();
    if (stepAsset && !logitsStep) {
      loadLogitsStepDecoderForVocabulary(pipeline, folder, configuration);
      if (!models.decoderJoint) {
        pipeline.bias.reset();
        logger_.error(
            "Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
            "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
            "decoder_joint_noencproj or decoder_joint asset to enable it.");
        return;
      }
    }
  }
  int heavy = 0;
  for (const CustomVocabularyTerm& term : terms_) {
    if (term.weight() && *term.weight() > NemotronVocabularyBias::weightCeiling) ++heavy;
  }
  if (heavy > 0) {
    logger_.warning("Custom vocabulary: " + std::to_string(heavy) +
                    " term(s) with weight > 6.0 use the 4.5 default instead (a weight that large is a CTC "
                    "rescoring value, not a per-token logit bonus)");
  }
  std::map<int64_t, std::string> pieces;
  for (const auto& [id, piece] : models.tokenizer->base().vocabulary()) {
    if (id >= 0 && id < pipeline.config.vocabSize) pieces.emplace(id, piece);
  }
  pipeline.bias = NemotronVocabularyBias::make(terms_, pieces);
  if (!pipeline.bias) {
    logger_.warning("Custom vocabulary: no usable terms after length/weight guards");
  } else if (!models.decoderJointNoEncProj && models.decoderJointArgmax) {
    logger_.info(
        "Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
        "(decoder_joint_argmax) asset so emissions can be biased");
  }
}

void MultilingualCustomVocabulary::loadLogitsStepDecoderForVocabulary(
    MultilingualChunkPipeline& pipeline, const std::optional<std::filesystem::path>& folder,
    const coreml::MLModelConfiguration& configuration) const {
  MultilingualModelSet& models = pipeline.models;
  if (models.decoderJoint || !folder) return;
  try {
    auto model = MultilingualModelFiles::openOptionalModelBundle(*folder, "decoder_joint", configuration, logger_);
    if (!model) return;
    models.decoderJoint.model = std::move(model);
    models.decoderJoint.options = MultilingualModelFiles::makePredictionOptions(models.decoderJoint.model.get());
    logger_.info(
        "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, so biased "
        "decoding uses B1");
  } catch (const std::exception& error) {
    logger_.warning("Custom vocabulary: failed to load decoder_joint from " + folder->string() + ": " +
                    platform::describe(error));
  }
}

}  // namespace sonveil
