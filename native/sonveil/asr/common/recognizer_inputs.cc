#include "sonveil/asr/common/recognizer_inputs.h"

#include <algorithm>
#include <cstring>

#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::recognizer_inputs {

MLMultiArrayPtr scaledWaveform(std::span<const float> audio, float scale) {
  auto waveform = MLMultiArray::make({1, static_cast<int64_t>(audio.size())}, DataType::Float32);
  float* out = waveform->data<float>();
  for (std::size_t i = 0; i < audio.size(); ++i) out[i] = audio[i] * scale;
  return waveform;
}

MLMultiArrayPtr int32Scalar(int32_t value) {
  auto array = MLMultiArray::make({1}, DataType::Int32);
  array->data<int32_t>()[0] = value;
  return array;
}

MLMultiArrayPtr paddedFrames(const MLMultiArray& features, int64_t frames, int64_t bucket, int64_t width) {
  auto padded = MLMultiArray::make({1, bucket, width}, DataType::Float32);
  const int64_t count = std::min({frames * width, bucket * width, features.count()});
  float* out = padded->data<float>();
  if (features.dataType() == DataType::Float32 && features.isContiguous()) {
    std::memcpy(out, features.data<float>(), static_cast<std::size_t>(count) * sizeof(float));
  } else {
    for (int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(features.value(i));
  }
  return padded;
}

MLMultiArrayPtr requiredOutput(const coreml::MLDictionaryFeatureProvider& outputs, const std::string& name,
                               const std::string& missingMessage) {
  MLMultiArrayPtr array = outputs.multiArray(name);
  if (!array) throw ASRError::processingFailed(missingMessage);
  return array;
}

MLMultiArrayPtr preprocessedFeatures(const coreml::MLModel& preprocessor, std::span<const float> audio, float scale,
                                     const std::string& model) {
  const MLDictionaryFeatureProvider input({{"waveform", scaledWaveform(audio, scale)}});
  const auto output = preprocessor.prediction(input);
  return requiredOutput(*output, "features", model + " preprocessor produced no `features`");
}

int64_t frameCount(const MLMultiArray& features, const std::string& model) {
  if (features.shape().size() < 3) {
    throw ASRError::processingFailed(model + " produced `features` of rank " +
                                     std::to_string(features.shape().size()) + ", expected 3");
  }
  return features.shape()[1];
}

std::string trimSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace sonveil::recognizer_inputs
