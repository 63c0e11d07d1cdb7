#pragma once

#include <cstdint>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil::Supertonic3MultiArray {

// The runtime's dense arrays (sonveil/runtime/ml_multi_array_extensions.h) with this engine's
// error: an empty shape counts as one element, and a value count that differs from the shape's
// element count throws Supertonic3Error::invalidTensorShape (stage "makeFloat32" / "makeInt32").
coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape);
coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape);
// Every element as a float in element order (the runtime's denseFloats).
std::vector<float> extractFloats(const coreml::MLMultiArray& array);

}  // namespace sonveil::Supertonic3MultiArray
