#pragma once

#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"

// Helpers shared by the synthesis sources of this directory; not part of its interface.
namespace sonveil::pocket_detail {

inline constexpr int kLatent = PocketTtsConstants::latentDim;
inline constexpr int kWidth = PocketTtsConstants::embeddingDim;  // 16 heads x 64

[[noreturn]] inline void fail(const std::string& text) { throw PocketTTSError::processingFailed(text); }

// The named output as an array; null when it is missing or not an array.
inline coreml::MLMultiArrayPtr outputArray(const coreml::MLFeatureProvider& outputs, const std::string& name) {
  auto value = outputs.featureValue(name);
  return value ? value->multiArrayValue() : nullptr;
}

}  // namespace sonveil::pocket_detail
