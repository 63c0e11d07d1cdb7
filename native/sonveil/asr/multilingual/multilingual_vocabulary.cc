#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

void MultilingualStream::setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) {
  Lock lock(mutex_);
  vocabularyTerms_ = std::move(terms);
  rebuildVocabularyBias();
}

bool MultilingualStream::vocabularyBiasActive() const {
  Lock lock(mutex_);
  return vocabularyBias_ != nullptr;
}

void MultilingualStream::rebuildVocabularyBias() {
  if (vocabularyTerms_.empty() || !models_.tokenizer) {
    vocabularyBias_.reset();
    return;
  }
  if (!models_.decoderJointNoEncProj) {
    const bool stepAsset = models_.decoderJointArgmax || models_.decoderJoint || models_.hasBarePath();
    const bool logitsStep = models_.decoderJoint || models_.hasBarePath();
    if (stepAsset && !logitsStep) {
      loadLogitsStepDecoderForVocabulary();
      if (!models_.decoderJoint) {
        vocabularyBias_.reset();
        logger_.error(
            "Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
            "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
            "decoder_joint_noencproj or decoder_joint asset to enable it.");
        return;
      }
    }
  }
  int heavy = 0;
  for (const CustomVocabularyTerm& term : vocabularyTerms_) {
    if (term.weight() && *term.weight() > NemotronVocabularyBias::weightCeiling) ++heavy;
  }
  if (heavy > 0) {
    logger_.warning("Custom vocabulary: " + std::to_string(heavy) +
                    " term(s) with weight > 6.0 use the 4.5 default instead (a weight that large is a CTC "
                    "rescoring value, not a per-token logit bonus)");
  }
  std::map<int64_t, std::string> pieces;
  for (const auto& [id, piece] : models_.tokenizer->base().vocabulary()) {
    if (id >= 0 && id < config_.vocabSize) pieces.emplace(id, piece);
  }
  vocabularyBias_ = NemotronVocabularyBias::make(vocabularyTerms_, pieces);
  if (!vocabularyBias_) {
    logger_.warning("Custom vocabulary: no usable terms after length/weight guards");
  } else if (!models_.decoderJointNoEncProj && models_.decoderJointArgmax) {
    logger_.info(
        "Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
        "(decoder_joint_argmax) asset so emissions can be biased");
  }
}

void MultilingualStream::loadLogitsStepDecoderForVocabulary() {
  if (models_.decoderJoint || !modelDirectory_) return;
  try {
    auto model = MultilingualModelFiles::openOptionalModelBundle(*modelDirectory_, "decoder_joint", mlConfiguration_, logger_);
    if (!model) return;
    models_.decoderJoint.model = std::move(model);
    models_.decoderJoint.options = MultilingualModelFiles::makePredictionOptions(models_.decoderJoint.model.get());
    logger_.info(
        "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, so biased "
        "decoding uses B1");
  } catch (const std::exception& error) {
    logger_.warning("Custom vocabulary: failed to load decoder_joint from " + modelDirectory_->string() + ": " +
                    platform::describe(error));
  }
}

}  // namespace sonveil
