#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/parakeet/encoder_frame_view.h"
#include "sonveil/asr/parakeet/tdt_config.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"

namespace sonveil {

// Feeds the joint network its two fixed step arrays without building a map per step.
class ReusableJointInputProvider : public coreml::MLFeatureProvider {
 public:
  // Both arrays are required.
  ReusableJointInputProvider(coreml::MLMultiArrayPtr encoderStep, coreml::MLMultiArrayPtr decoderStep);

  std::set<std::string> featureNames() const override { return {"decoder_step", "encoder_step"}; }
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;

  const coreml::MLMultiArrayPtr& encoderStep() const { return encoderStep_; }
  const coreml::MLMultiArrayPtr& decoderStep() const { return decoderStep_; }

 private:
  coreml::MLMultiArrayPtr encoderStep_;
  coreml::MLMultiArrayPtr decoderStep_;
};

// The two model calls of TDT decoding. Each decoder owns one of these; its prediction
// options' output backings are replaced on every call.
class TdtModelInference {
 public:
  struct DecoderRun {
    std::shared_ptr<coreml::MLDictionaryFeatureProvider> output;
    TdtDecoderState newState;
  };

  // Runs the prediction network on one token; "h_out"/"c_out" are written into the state's
  // own arrays.
  DecoderRun runDecoder(int64_t token, const TdtDecoderState& state, const coreml::MLModel& model,
                        const coreml::MLMultiArrayPtr& targetArray, const coreml::MLMultiArrayPtr& targetLengthArray);

  // One joint step at frame `timeIndex`; outputs go into the three backings.
  TdtJointDecision runJointPrepared(const EncoderFrameView& encoderFrames, int64_t timeIndex,
                                    const coreml::MLMultiArrayPtr& preparedDecoderStep, const coreml::MLModel& model,
                                    const coreml::MLMultiArrayPtr& encoderStep, float* encoderDestPtr,
                                    int64_t encoderDestStride, const coreml::MLFeatureProvider& inputProvider,
                                    const coreml::MLMultiArrayPtr& tokenIdBacking,
                                    const coreml::MLMultiArrayPtr& tokenProbBacking,
                                    const coreml::MLMultiArrayPtr& durationBacking, bool needsTopK);

  // Copies the 640 values of a decoder projection into a Float32 [1, 640, 1] array (made
  // aligned and zeroed when none is given) and returns it.
  static coreml::MLMultiArrayPtr normalizeDecoderProjection(const coreml::MLMultiArray& projection,
                                                            coreml::MLMultiArrayPtr destination = nullptr);

  coreml::MLPredictionOptions& predictionOptions() { return options_; }

 private:
  coreml::MLPredictionOptions options_;
};

}  // namespace sonveil
