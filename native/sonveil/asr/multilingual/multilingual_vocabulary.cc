#include <cstdio>

#include "platform/base/error.h"
#include "platform/base/number_format.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/streaming/nemotron_bias_log.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

void StreamingNemotronMultilingualAsrManager::setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) {
  Lock lock(mutex_);
  vocabularyTerms_ = std::move(terms);
  rebuildVocabularyBias();
}

bool StreamingNemotronMultilingualAsrManager::vocabularyBiasActive() const {
  Lock lock(mutex_);
  return vocabularyBias_ != nullptr;
}

bool StreamingNemotronMultilingualAsrManager::vocabularyBiasPrefersLogits() const {
  return vocabularyBias_ && (decoderJoint_ || (decoder_ && joint_));
}

void StreamingNemotronMultilingualAsrManager::rebuildVocabularyBias() {
  if (vocabularyTerms_.empty() || !tokenizer_) {
    vocabularyBias_.reset();
    return;
  }
  if (!decoderJointNoEncProj_) {
    const bool stepAsset = decoderJointArgmax_ || decoderJoint_ || (decoder_ && joint_);
    const bool logitsStep = decoderJoint_ || (decoder_ && joint_);
    if (stepAsset && !logitsStep) {
      loadLogitsStepDecoderForVocabulary();
      if (!decoderJoint_) {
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
  for (const auto& [id, piece] : tokenizer_->base().vocabulary()) {
    if (id >= 0 && id < config_.vocabSize) pieces.emplace(id, piece);
  }
  vocabularyBias_ = NemotronVocabularyBias::make(vocabularyTerms_, pieces);
  if (!vocabularyBias_) {
    logger_.warning("Custom vocabulary: no usable terms after length/weight guards");
  } else if (!decoderJointNoEncProj_ && decoderJointArgmax_) {
    logger_.info(
        "Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
        "(decoder_joint_argmax) asset so emissions can be biased");
  }
}

void StreamingNemotronMultilingualAsrManager::loadLogitsStepDecoderForVocabulary() {
  if (decoderJoint_ || !modelDirectory_) return;
  try {
    const auto path = locateOptionalModelBundle(*modelDirectory_, "decoder_joint.mlmodelc", "decoder_joint.mlpackage",
                                                logger_);
    if (!path) return;
    decoderJoint_ = ModelLoader::open(*path, mlConfiguration_);
    decoderJointPredictionOptions_ = makePredictionOptions(decoderJoint_.get());
    logger_.info(
        "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, so biased "
        "decoding uses B1");
  } catch (const std::exception& error) {
    logger_.warning("Custom vocabulary: failed to load decoder_joint from " + modelDirectory_->string() + ": " +
                    platform::describe(error));
  }
}

int64_t StreamingNemotronMultilingualAsrManager::selectToken(const MLMultiArray& logits) {
  const int64_t plain = findMaxIndex(logits);
  if (!vocabularyBias_) return plain;
  const bool raw = logits.dataType() == DataType::Float32 && logits.isContiguous();
  const float* values = raw ? logits.data<float>() : nullptr;
  return biasedChoice(plain, logits.count(), [&](int64_t i) {
    return raw ? values[i] : static_cast<float>(logits.value(i));
  });
}

int64_t StreamingNemotronMultilingualAsrManager::biasedChoice(int64_t plain, int64_t classes,
                                                              const std::function<float(int64_t)>& logitAt) {
  if (!vocabularyBias_ || plain < 0 || plain >= classes) return plain;
  const std::vector<NemotronVocabularyBias::Candidate>& candidates = vocabularyBias_->candidates();
  if (candidates.empty()) return plain;
  int64_t best = plain;
  float bestScore = logitAt(plain);
  for (const NemotronVocabularyBias::Candidate& candidate : candidates) {
    if (candidate.tokenId < 0 || candidate.tokenId >= classes) continue;
    const float score = candidate.boost + logitAt(candidate.tokenId);
    if (bestScore < score) {
      bestScore = score;
      best = candidate.tokenId;
    }
  }
  if (best != plain) traceBiasFlip(plain, best, logitAt(plain), logitAt(best));
  return best;
}

std::string StreamingNemotronMultilingualAsrManager::biasFlipLine(const std::string& plainPiece, float plainLogit,
                                                                  const std::string& pickedPiece, float pickedLogit) {
  return "bias-flip: '" + plainPiece + "'(" + platform::formatShortest(plainLogit) + ") -> '" + pickedPiece + "'(" +
         platform::formatShortest(pickedLogit) + ")";
}

void StreamingNemotronMultilingualAsrManager::traceBiasFlip(int64_t plain, int64_t picked, float plainLogit,
                                                            float pickedLogit) const {
  if (!nemotronBiasLogEnabled()) return;
  auto pieceOf = [&](int64_t id) -> std::string {
    const std::optional<std::string> piece = tokenizer_ ? tokenizer_->rawToken(id) : std::nullopt;
    return piece.value_or("?");
  };
  const std::string plainPiece = plain == config_.blankIdx ? "<blank>" : pieceOf(plain);
  const std::string line = biasFlipLine(plainPiece, plainLogit, pieceOf(picked), pickedLogit) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sonveil
