#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

// What the English and the multilingual grapheme-to-phoneme models share.
namespace sonveil::g2p_support {

// The shared front-end folder: Models/kokoro in the synthesis cache.
std::filesystem::path modelFolder();

// Whether the environment has a variable named CI (any value, also empty).
bool isContinuousIntegration();

// A dense int32 array of the shape holding `values` in order.
coreml::MLMultiArrayPtr int32Array(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape);

// The index of the largest score at [0, row, v] over the last dimension (the first one wins a
// tie, 0 when the dimension is empty); nothing when the logits have no such row.
std::optional<std::int64_t> argmaxOfRow(const coreml::MLMultiArray& logits, std::int64_t row);

}  // namespace sonveil::g2p_support
