#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Model inputs by feature name, the form every synthesis engine assembles them in.
using NamedArrays = std::map<std::string, coreml::MLMultiArrayPtr>;

inline coreml::MLDictionaryFeatureProvider namedFeatures(const NamedArrays& inputs) {
  std::map<std::string, coreml::MLFeatureValue> features;
  for (const auto& [name, array] : inputs) features.emplace(name, coreml::MLFeatureValue(array));
  return coreml::MLDictionaryFeatureProvider(std::move(features));
}

// An Int32 [1] model input.
inline coreml::MLMultiArrayPtr int32Scalar(int64_t value) {
  auto array = coreml::MLMultiArray::make({1}, coreml::DataType::Int32);
  array->data<int32_t>()[0] = static_cast<int32_t>(value);
  return array;
}

// One prediction that stops when `cancel` fires; errors propagate for each engine to report.
inline std::shared_ptr<coreml::MLDictionaryFeatureProvider> predictNamed(const coreml::MLModel& model,
                                                                         const NamedArrays& inputs,
                                                                         const platform::CancellationToken& cancel) {
  coreml::MLPredictionOptions options;
  options.cancellation = cancel;
  return model.prediction(namedFeatures(inputs), options);
}

}  // namespace sonveil
