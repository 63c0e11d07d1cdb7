#include "sonveil/asr/streaming/unified_config.h"

#include <cstdint>

#include "sonveil/asr/nemotron/nemotron_metadata_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

[[noreturn]] void refuseUnified(const std::string& problem) {
  throw ASRError::processingFailed("Invalid Unified configuration: " + problem);
}

void requireUnifiedWithin(const char* field, int64_t value, int64_t least, int64_t most) {
  if (const auto problem = streaming_detail::rangeProblem(field, value, least, most)) refuseUnified(*problem);
}

}  // namespace

void UnifiedConfig::validate() const {
  constexpr int64_t any = INT64_MAX;
  requireUnifiedWithin("leftFrames", leftFrames, 0, any);
  requireUnifiedWithin("chunkFrames", chunkFrames, 1, any);
  requireUnifiedWithin("rightFrames", rightFrames, 0, any);
  requireUnifiedWithin("sampleRate", sampleRate, 1, any);
  requireUnifiedWithin("frameSamples", frameSamples, 1, any);
  requireUnifiedWithin("melFeatures", melFeatures, 1, INT32_MAX);
  requireUnifiedWithin("decoderLayers", decoderLayers, 1, INT32_MAX);
  requireUnifiedWithin("decoderHidden", decoderHidden, 1, INT32_MAX);
  requireUnifiedWithin("blankIdx", blankIdx, INT32_MIN, INT32_MAX);
  requireUnifiedWithin("maxSymbolsPerFrame", maxSymbolsPerFrame, 0, any);
  int64_t frames = 0, samples = 0;
  if (__builtin_add_overflow(leftFrames, chunkFrames, &frames) || __builtin_add_overflow(frames, rightFrames, &frames) ||
      __builtin_mul_overflow(frames, frameSamples, &samples) || samples > INT32_MAX) {
    refuseUnified("a window of (leftFrames + chunkFrames + rightFrames) x frameSamples samples must fit 32 bits");
  }
}

std::string UnifiedConfig::contextSuffix() const {
  return std::to_string(leftFrames) + "_" + std::to_string(chunkFrames) + "_" + std::to_string(rightFrames);
}

UnifiedEncoderFeatureProvider::UnifiedEncoderFeatureProvider(coreml::MLMultiArrayPtr mel,
                                                             coreml::MLMultiArrayPtr melLength)
    : mel_(std::move(mel)), melLength_(std::move(melLength)), melValue_(mel_), melLengthValue_(melLength_) {}

std::optional<coreml::MLFeatureValue> UnifiedEncoderFeatureProvider::featureValue(const std::string& name) const {
  if (name == "mel") return melValue_;
  if (name == "mel_length") return melLengthValue_;
  return std::nullopt;
}

UnifiedDecoderFeatureProvider::UnifiedDecoderFeatureProvider(coreml::MLMultiArrayPtr targets,
                                                             coreml::MLMultiArrayPtr targetLength,
                                                             coreml::MLMultiArrayPtr hIn, coreml::MLMultiArrayPtr cIn)
    : targets_(std::move(targets)),
      targetLength_(std::move(targetLength)),
      hIn_(std::move(hIn)),
      cIn_(std::move(cIn)),
      targetsValue_(targets_),
      targetLengthValue_(targetLength_),
      hInValue_(hIn_),
      cInValue_(cIn_) {}

std::optional<coreml::MLFeatureValue> UnifiedDecoderFeatureProvider::featureValue(const std::string& name) const {
  if (name == "targets") return targetsValue_;
  if (name == "target_length") return targetLengthValue_;
  if (name == "h_in") return hInValue_;
  if (name == "c_in") return cInValue_;
  return std::nullopt;
}

UnifiedJointDecisionFeatureProvider::UnifiedJointDecisionFeatureProvider(coreml::MLMultiArrayPtr encoderStep,
                                                                         coreml::MLMultiArrayPtr decoderStep)
    : encoderStep_(std::move(encoderStep)),
      decoderStep_(std::move(decoderStep)),
      encoderStepValue_(encoderStep_),
      decoderStepValue_(decoderStep_) {}

std::optional<coreml::MLFeatureValue> UnifiedJointDecisionFeatureProvider::featureValue(
    const std::string& name) const {
  if (name == "encoder_step") return encoderStepValue_;
  if (name == "decoder_step") return decoderStepValue_;
  return std::nullopt;
}

}  // namespace sonveil
