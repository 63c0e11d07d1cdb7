#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/app_logger.h"

// What the English and the multilingual grapheme-to-phoneme models share.
namespace sonveil::g2p_support {

// The shared front-end folder: Models/kokoro in the synthesis cache.
std::filesystem::path modelFolder();

// Runs `load`. When it throws and the environment has a variable named CI (any value, also
// empty), logs `ciWarning` and returns false; without CI the error passes through.
bool loadUnlessContinuousIntegration(const std::function<void()>& load, const AppLogger& logger,
                                     const std::string& ciWarning);

// Checks that both bundles exist (calling `missing` with "<name> not found at <path>" for the
// first one absent, which must throw), then loads the encoder and the decoder on the CPU, storing
// each as soon as it loads. Loading errors pass through.
void loadCpuOnly(const std::filesystem::path& encoderPath, const std::filesystem::path& decoderPath,
                 std::shared_ptr<coreml::MLModel>& encoder, std::shared_ptr<coreml::MLModel>& decoder,
                 const std::function<void(const std::string& detail)>& missing);

// The multi-array `output` of one prediction; null when the prediction fails (its error is not
// passed on) or has no such array.
coreml::MLMultiArrayPtr predictArray(const coreml::MLModel& model, const coreml::MLFeatureProvider& input,
                                     const std::string& output);

// A dense int32 array of the shape holding `values` in order.
coreml::MLMultiArrayPtr int32Array(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape);

// The index of the largest score at [0, row, v] over the last dimension (the first one wins a
// tie, 0 when the dimension is empty); nothing when the logits have no such row.
std::optional<std::int64_t> argmaxOfRow(const coreml::MLMultiArray& logits, std::int64_t row);

}  // namespace sonveil::g2p_support
