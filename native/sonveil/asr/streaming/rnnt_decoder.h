#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class RnntDecoderErrorCase { missingOutput };

class RnntDecoderError : public EngineErrorOf<RnntDecoderError, RnntDecoderErrorCase> {
 public:
  // "RNNT decoder missing expected output: " + name
  static RnntDecoderError missingOutput(const std::string& name);

  const std::string& outputName() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

// Greedy RNN-transducer decoding of the end-of-utterance model, one encoder output at a time,
// with the prediction network's LSTM state and the last token carried from call to call.
// Runs the prediction and joint networks per step, or one fused model when given.
//
// Model features:
//   decoder  "targets" int32 [1, 1], "target_length" int32 [1], "h_in", "c_in" (float [1, 1, 640])
//            → "decoder" [1, D', T'] (only its last time step is used), "h_out", "c_out"
//   joint    "encoder_step" float [1, D, 1], "decoder_step" → "token_id" (first element)
//   fused    "targets", "h_in", "c_in", "encoder_step" → "token_id", "h_out", "c_out"
//
// A value type: a copy shares the (immutable) models and state arrays and decodes on its own,
// so an engine can decode on a copy and keep it only when the whole window succeeded.
// Not synchronized; its owner serializes its use.
class RnntDecoder {
 public:
  struct DecodeResult {
    std::vector<int64_t> tokenIds;  // without blanks and end-of-utterance ids
    std::vector<int> tokenFrames;   // frame of each token within the given encoder output
    bool eouDetected = false;
  };

  static constexpr int32_t blankId = 1026;
  static constexpr int32_t eouId = 1024;
  static constexpr int maxSymbolsPerStep = 2;
  static constexpr int hiddenSize = 640;
  static constexpr int layers = 1;

  RnntDecoder(std::shared_ptr<coreml::MLModel> decoderModel, std::shared_ptr<coreml::MLModel> jointModel,
              std::shared_ptr<coreml::MLModel> fusedModel = nullptr);

  const std::shared_ptr<coreml::MLModel>& decoderModel() const { return decoderModel_; }
  const std::shared_ptr<coreml::MLModel>& jointModel() const { return jointModel_; }
  // When present it runs every step.
  const std::shared_ptr<coreml::MLModel>& fusedModel() const { return fusedModel_; }
  const coreml::MLMultiArrayPtr& hState() const { return hState_; }
  const coreml::MLMultiArrayPtr& cState() const { return cState_; }
  int32_t lastToken() const { return lastToken_; }

  // Zero states, blank as the last token.
  void resetState();

  // Element [0, i, timeIndex] of a rank-3 encoder output (any strides, any element type) for
  // i < hiddenDim, as a new float [1, hiddenDim, 1].
  static coreml::MLMultiArrayPtr extractEncoderStep(const coreml::MLMultiArray& from, int64_t timeIndex,
                                                    int64_t hiddenDim);

  // Decodes frames skipFrames..min(T, validOutLen)-1 of a float [1, D, T] encoder output (any
  // strides), at most two tokens per frame. Stops at the end-of-utterance id. The state follows
  // every accepted token and nothing else: after an end of utterance, a blank or a failure it is
  // the state after the last accepted token. A negative skipFrames counts as 0; `timeOffset`
  // does not shift the returned frames.
  DecodeResult decodeWithEOU(const coreml::MLMultiArray& encoderOutput, int timeOffset = 0, int skipFrames = 0,
                             std::optional<int> validOutLen = std::nullopt);

 private:
  struct StepResult {
    int32_t token;
    coreml::MLMultiArrayPtr h;
    coreml::MLMultiArrayPtr c;
  };

  static coreml::MLMultiArrayPtr makeZeroState(int layers, int hiddenSize);
  static coreml::MLDictionaryFeatureProvider prepareDecoderInput(int32_t lastToken, const coreml::MLMultiArrayPtr& h,
                                                                 const coreml::MLMultiArrayPtr& c);
  static coreml::MLMultiArrayPtr sliceDecoderStep(const coreml::MLMultiArrayPtr& decoderOutput);
  StepResult runReferenceStep(const coreml::MLMultiArrayPtr& encoderStep) const;
  StepResult runFusedStep(const coreml::MLModel& fused, const coreml::MLMultiArrayPtr& encoderStep) const;

  std::shared_ptr<coreml::MLModel> decoderModel_;
  std::shared_ptr<coreml::MLModel> jointModel_;
  std::shared_ptr<coreml::MLModel> fusedModel_;
  coreml::MLMultiArrayPtr hState_;
  coreml::MLMultiArrayPtr cState_;
  int32_t lastToken_ = blankId;
};

}  // namespace sonveil
