#pragma once

// Helpers the multilingual engine's source files share; not part of its interface.

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/nemotron/int32_array.h"

namespace sonveil::multilingual {

using Observer = std::function<void(const std::string& model, const coreml::MLFeatureProvider& inputs)>;

// The text with ASCII letters lowercased.
inline std::string asciiLowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

using streaming_detail::int32Array;
coreml::MLMultiArrayPtr zeroFloatArray(const coreml::MLMultiArray::Shape& shape);

// One model call: shows it to the observer, honours the cancellation (also inside the call) and
// uses the given reusable options, or fresh ones.
std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const Observer& observer, const std::string& name,
                                                             const coreml::MLModel& model,
                                                             std::map<std::string, coreml::MLFeatureValue> inputs,
                                                             const std::optional<coreml::MLPredictionOptions>& options,
                                                             const platform::CancellationToken& cancel,
                                                             coreml::MLState* state = nullptr);

}  // namespace sonveil::multilingual
