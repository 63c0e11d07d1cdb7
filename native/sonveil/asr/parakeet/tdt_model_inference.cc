#include "sonveil/asr/parakeet/tdt_model_inference.h"

#include <cblas.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "sonveil/asr/parakeet/parakeet_internal.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

constexpr int64_t kHidden = 640;

using parakeet_detail::fitsInt32;

coreml::MLMultiArrayPtr outputArray(const coreml::MLFeatureProvider& output, const std::string& name) {
  auto value = output.featureValue(name);
  return value ? value->multiArrayValue() : nullptr;
}

std::string joinedDims(const coreml::MLMultiArray::Shape& shape) {
  std::string out;
  for (size_t i = 0; i < shape.size(); ++i) out += (i ? "x" : "") + std::to_string(shape[i]);
  return out;
}

}  // namespace

ReusableJointInputProvider::ReusableJointInputProvider(coreml::MLMultiArrayPtr encoderStep,
                                                       coreml::MLMultiArrayPtr decoderStep)
    : encoderStep_(std::move(encoderStep)), decoderStep_(std::move(decoderStep)) {
  if (!encoderStep_ || !decoderStep_) throw std::invalid_argument("joint input provider needs both step arrays");
}

std::optional<coreml::MLFeatureValue> ReusableJointInputProvider::featureValue(const std::string& name) const {
  if (name == "encoder_step") return coreml::MLFeatureValue(encoderStep_);
  if (name == "decoder_step") return coreml::MLFeatureValue(decoderStep_);
  return std::nullopt;
}

TdtModelInference::DecoderRun TdtModelInference::runDecoder(int64_t token, const TdtDecoderState& state,
                                                            const coreml::MLModel& model,
                                                            const coreml::MLMultiArrayPtr& targetArray,
                                                            const coreml::MLMultiArrayPtr& targetLengthArray) {
  targetArray->setValue(0, static_cast<double>(token));
  coreml::MLDictionaryFeatureProvider input({{"targets", coreml::MLFeatureValue(targetArray)},
                                             {"target_length", coreml::MLFeatureValue(targetLengthArray)},
                                             {"h_in", coreml::MLFeatureValue(state.hiddenState)},
                                             {"c_in", coreml::MLFeatureValue(state.cellState)}});
  options_.outputBackings = {{"h_out", state.hiddenState}, {"c_out", state.cellState}};
  auto output = model.prediction(input, options_);
  TdtDecoderState newState = state;
  newState.update(*output);
  return {std::move(output), std::move(newState)};
}

TdtJointDecision TdtModelInference::runJointPrepared(
    const EncoderFrameView& encoderFrames, int64_t timeIndex, const coreml::MLMultiArrayPtr& preparedDecoderStep,
    const coreml::MLModel& model, const coreml::MLMultiArrayPtr& encoderStep, float* encoderDestPtr,
    int64_t encoderDestStride, const coreml::MLFeatureProvider& inputProvider,
    const coreml::MLMultiArrayPtr& tokenIdBacking, const coreml::MLMultiArrayPtr& tokenProbBacking,
    const coreml::MLMultiArrayPtr& durationBacking, bool needsTopK) {
  encoderFrames.copyFrame(timeIndex, encoderDestPtr, encoderDestStride);
  prefetchToNeuralEngine(*encoderStep);
  prefetchToNeuralEngine(*preparedDecoderStep);
  options_.outputBackings = {{"token_id", tokenIdBacking}, {"token_prob", tokenProbBacking},
                             {"duration", durationBacking}};
  auto output = model.prediction(inputProvider, options_);

  auto token = outputArray(*output, "token_id");
  if (!token) throw ASRError::processingFailed("Joint decision output missing token_id");
  auto probability = outputArray(*output, "token_prob");
  if (!probability) throw ASRError::processingFailed("Joint decision output missing token_prob");
  auto duration = outputArray(*output, "duration");
  if (!duration) throw ASRError::processingFailed("Joint decision output missing duration");
  if (token->count() != 1 || probability->count() != 1 || duration->count() != 1) {
    throw ASRError::processingFailed("Joint decision returned unexpected tensor shapes");
  }
  TdtJointDecision decision;
  decision.token = static_cast<int32_t>(token->value(0));
  decision.probability = static_cast<float>(probability->value(0));
  decision.durationBin = static_cast<int32_t>(duration->value(0));
  if (!needsTopK) return decision;

  auto ids = outputArray(*output, "top_k_ids");
  auto logits = outputArray(*output, "top_k_logits");
  if (ids && ids->dataType() != coreml::DataType::Int32) {
    throw ASRError::processingFailed("Expected Int32 for top_k_ids, got " +
                                     std::to_string(dataTypeRawValue(ids->dataType())));
  }
  if (logits && logits->dataType() != coreml::DataType::Float32) {
    throw ASRError::processingFailed("Expected Float32 for top_k_logits, got " +
                                     std::to_string(dataTypeRawValue(logits->dataType())));
  }
  if (!ids && !logits) return decision;
  if (!ids || !logits) {
    throw ASRError::processingFailed(
        "Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)");
  }
  if (ids->count() != logits->count()) {
    throw ASRError::processingFailed("Joint decision top-K length mismatch: " + std::to_string(ids->count()) +
                                     " vs " + std::to_string(logits->count()));
  }
  std::vector<int64_t> idValues(static_cast<size_t>(ids->count()));
  std::vector<float> logitValues(static_cast<size_t>(logits->count()));
  for (int64_t i = 0; i < ids->count(); ++i) {
    idValues[static_cast<size_t>(i)] = static_cast<int32_t>(ids->value(i));
    logitValues[static_cast<size_t>(i)] = static_cast<float>(logits->value(i));
  }
  decision.topKIds = std::move(idValues);
  decision.topKLogits = std::move(logitValues);
  return decision;
}

coreml::MLMultiArrayPtr TdtModelInference::normalizeDecoderProjection(const coreml::MLMultiArray& projection,
                                                                      coreml::MLMultiArrayPtr destination) {
  const auto& shape = projection.shape();
  if (shape.size() != 3) throw ASRError::processingFailed("Invalid decoder projection rank: " + shapeList(shape));
  if (shape[0] != 1) {
    throw ASRError::processingFailed("Unsupported decoder batch dimension: " + std::to_string(shape[0]));
  }
  if (projection.dataType() != coreml::DataType::Float32) {
    throw ASRError::processingFailed("Unsupported decoder projection type: " +
                                     coreml::dataTypeName(projection.dataType()));
  }
  size_t hiddenAxis;
  if (shape[2] == kHidden) {
    hiddenAxis = 2;
  } else if (shape[1] == kHidden) {
    hiddenAxis = 1;
  } else {
    throw ASRError::processingFailed("Decoder projection hidden size mismatch: " + shapeList(shape));
  }
  if (shape[hiddenAxis == 2 ? 1 : 2] != 1) {
    throw ASRError::processingFailed("Decoder projection time axis must be 1: " + shapeList(shape));
  }
  if (destination) {
    if (destination->dataType() != coreml::DataType::Float32 ||
        destination->shape() != coreml::MLMultiArray::Shape{1, kHidden, 1}) {
      throw ASRError::processingFailed("Prepared decoder step shape mismatch: " + joinedDims(destination->shape()));
    }
  } else {
    destination = ANEMemoryUtils::createAlignedArray({1, kHidden, 1}, coreml::DataType::Float32, true);
  }
  const int64_t sourceStride = projection.strides()[hiddenAxis];
  const int64_t destinationStride = destination->strides()[1];
  if (!fitsInt32(sourceStride)) throw ASRError::processingFailed("Decoder projection stride exceeds supported range");
  if (!fitsInt32(destinationStride)) {
    throw ASRError::processingFailed("Decoder destination stride exceeds supported range");
  }
  cblas_scopy(static_cast<blasint>(kHidden), projection.data<float>(), static_cast<blasint>(sourceStride),
              destination->data<float>(), static_cast<blasint>(destinationStride));
  return destination;
}

}  // namespace sonveil
