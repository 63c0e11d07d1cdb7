#include "sonveil/asr/streaming/unified_config.h"

namespace sonveil {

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
