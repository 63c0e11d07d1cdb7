#include "sonveil/runtime/prediction_helpers.h"

#include <cstdint>
#include <vector>

#include "platform/coreml/data_type.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

std::future<std::shared_ptr<coreml::MLDictionaryFeatureProvider>> compatPrediction(
    const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> input,
    coreml::MLPredictionOptions options) {
  return model.predictionAsync(std::move(input), std::move(options));
}

namespace LogitsArgmax {

std::vector<int> argmaxPerFrame(const coreml::MLMultiArray& logits, int frames) {
  const auto& shape = logits.shape();
  const auto& strides = logits.strides();
  if (shape.size() < 3 || frames < 0 || frames > shape[1] || shape[0] < 1)
    throw ASRError::processingFailed("Logits array has an unexpected shape");
  std::vector<int> result;
  if (frames == 0) return result;
  const int64_t classes = shape[2];
  const int64_t step = strides[1];
  if (classes < 1 || (classes > 1 && strides[2] != 1))
    throw ASRError::processingFailed("Logits array has an unexpected shape");
  // Values read: the frames' class rows, never past the storage.
  const int64_t needed = (frames - 1) * step + classes;
  if (needed > logits.storageCapacity()) throw ASRError::processingFailed("Logits array has an unexpected shape");

  std::vector<float> converted;
  const float* values = nullptr;
  if (logits.dataType() == coreml::DataType::Float32) {
    values = logits.data<float>();
  } else {
    converted.resize(static_cast<size_t>(needed));
    switch (logits.dataType()) {
      case coreml::DataType::Float16:
        coreml::convertHalfToFloat(logits.data<uint16_t>(), converted.data(), converted.size());
        break;
      case coreml::DataType::Float64:
        for (size_t i = 0; i < converted.size(); ++i) converted[i] = static_cast<float>(logits.data<double>()[i]);
        break;
      case coreml::DataType::Int32:
        for (size_t i = 0; i < converted.size(); ++i) converted[i] = static_cast<float>(logits.data<int32_t>()[i]);
        break;
      case coreml::DataType::Float32: break;
    }
    values = converted.data();
  }
  result.reserve(static_cast<size_t>(frames));
  for (int t = 0; t < frames; ++t) {
    const float* row = values + t * step;
    int best = 0;
    for (int64_t c = 1; c < classes; ++c)
      if (row[c] > row[best]) best = static_cast<int>(c);
    result.push_back(best);
  }
  return result;
}

}  // namespace LogitsArgmax
}  // namespace sonveil
