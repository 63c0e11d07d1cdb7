#include "sonveil/asr/streaming/rnnt_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "sonveil/asr/nemotron/int32_array.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

RnntDecoderError RnntDecoderError::missingOutput(const std::string& name) {
  return withText(Case::missingOutput, Kind::inferenceFailed, "missingOutput", "RNNT decoder missing expected output: ",
                  name);
}

RnntDecoder::RnntDecoder(std::shared_ptr<coreml::MLModel> decoderModel, std::shared_ptr<coreml::MLModel> jointModel,
                         std::shared_ptr<coreml::MLModel> fusedModel)
    : decoderModel_(std::move(decoderModel)), jointModel_(std::move(jointModel)), fusedModel_(std::move(fusedModel)) {
  resetState();
}

void RnntDecoder::resetState() {
  hState_ = makeZeroState(layers, hiddenSize);
  cState_ = makeZeroState(layers, hiddenSize);
  lastToken_ = blankId;
}

MLMultiArrayPtr RnntDecoder::makeZeroState(int layers, int hiddenSize) {
  return MLMultiArray::make({layers, 1, hiddenSize}, DataType::Float32);
}

namespace {

// Copies element [0, i, time] of a rank-3 array for i < count into a new float [1, count, 1].
MLMultiArrayPtr copyTimeStep(const MLMultiArray& from, int64_t time, int64_t count) {
  auto step = MLMultiArray::make({1, count, 1}, DataType::Float32);
  float* out = step->data<float>();
  const auto& strides = from.strides();
  const int64_t base = time * strides[2];
  if (from.dataType() == DataType::Float32) {
    const float* in = from.data<float>();
    for (int64_t i = 0; i < count; ++i) out[i] = in[base + i * strides[1]];
  } else {
    for (int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(from.value({0, i, time}));
  }
  return step;
}

using streaming_detail::int32Array;

MLMultiArrayPtr requireOutput(const MLDictionaryFeatureProvider& result, const std::string& name) {
  MLMultiArrayPtr array = result.multiArray(name);
  if (!array) throw RnntDecoderError::missingOutput(name);
  return array;
}

int32_t firstToken(const MLMultiArray& tokenIds) {
  const double value = tokenIds.count() > 0 ? tokenIds.value(0) : std::nan("");
  // Outside int32 (or not a number) the conversion would be undefined.
  if (!(value >= INT32_MIN && value <= INT32_MAX)) throw ASRError::processingFailed("Invalid token_id output");
  return static_cast<int32_t>(value);
}

}  // namespace

MLMultiArrayPtr RnntDecoder::extractEncoderStep(const MLMultiArray& from, int64_t timeIndex, int64_t hiddenDim) {
  return copyTimeStep(from, timeIndex, hiddenDim);
}

MLDictionaryFeatureProvider RnntDecoder::prepareDecoderInput(int32_t lastToken, const MLMultiArrayPtr& h,
                                                             const MLMultiArrayPtr& c) {
  return MLDictionaryFeatureProvider({{"targets", MLFeatureValue(int32Array({1, 1}, lastToken))},
                                      {"target_length", MLFeatureValue(int32Array({1}, 1))},
                                      {"h_in", MLFeatureValue(h)},
                                      {"c_in", MLFeatureValue(c)}});
}

MLMultiArrayPtr RnntDecoder::sliceDecoderStep(const MLMultiArrayPtr& decoderOutput) {
  const auto& shape = decoderOutput->shape();
  if (shape.size() != 3 || shape[2] < 2) return decoderOutput;
  return copyTimeStep(*decoderOutput, shape[2] - 1, shape[1]);
}

RnntDecoder::StepResult RnntDecoder::runReferenceStep(const MLMultiArrayPtr& encoderStep) const {
  const auto decoded = decoderModel_->prediction(prepareDecoderInput(lastToken_, hState_, cState_));
  const MLMultiArrayPtr decoderStep = sliceDecoderStep(requireOutput(*decoded, "decoder"));
  const auto joint = jointModel_->prediction(MLDictionaryFeatureProvider(
      {{"encoder_step", MLFeatureValue(encoderStep)}, {"decoder_step", MLFeatureValue(decoderStep)}}));
  const MLMultiArrayPtr token = requireOutput(*joint, "token_id");
  MLMultiArrayPtr h = requireOutput(*decoded, "h_out");
  MLMultiArrayPtr c = requireOutput(*decoded, "c_out");
  return {firstToken(*token), std::move(h), std::move(c)};
}

RnntDecoder::StepResult RnntDecoder::runFusedStep(const coreml::MLModel& fused,
                                                  const MLMultiArrayPtr& encoderStep) const {
  const auto result = fused.prediction(MLDictionaryFeatureProvider({{"targets", MLFeatureValue(int32Array({1, 1}, lastToken_))},
                                                                    {"h_in", MLFeatureValue(hState_)},
                                                                    {"c_in", MLFeatureValue(cState_)},
                                                                    {"encoder_step", MLFeatureValue(encoderStep)}}));
  const MLMultiArrayPtr token = requireOutput(*result, "token_id");
  MLMultiArrayPtr h = requireOutput(*result, "h_out");
  MLMultiArrayPtr c = requireOutput(*result, "c_out");
  return {firstToken(*token), std::move(h), std::move(c)};
}

RnntDecoder::DecodeResult RnntDecoder::decodeWithEOU(const MLMultiArray& encoderOutput, int /*timeOffset*/,
                                                     int skipFrames, std::optional<int> validOutLen) {
  const auto& shape = encoderOutput.shape();
  if (shape.size() != 3 || shape[0] < 1) {
    throw ASRError::processingFailed("Encoder output must have shape [1, D, T]");
  }
  const int64_t hiddenDim = shape[1];
  const int64_t frames = shape[2];
  const int64_t end = validOutLen ? std::min<int64_t>(frames, *validOutLen) : frames;

  DecodeResult result;
  for (int64_t t = std::max(skipFrames, 0); t < end; ++t) {
    const MLMultiArrayPtr encoderStep = extractEncoderStep(encoderOutput, t, hiddenDim);
    for (int symbol = 0; symbol < maxSymbolsPerStep; ++symbol) {
      StepResult step = fusedModel_ ? runFusedStep(*fusedModel_, encoderStep) : runReferenceStep(encoderStep);
      if (step.token == eouId) {
        result.eouDetected = true;
        return result;
      }
      if (step.token == blankId) break;
      result.tokenIds.push_back(step.token);
      result.tokenFrames.push_back(static_cast<int>(t));
      lastToken_ = step.token;
      hState_ = std::move(step.h);
      cState_ = std::move(step.c);
    }
  }
  return result;
}

}  // namespace sonveil
