#pragma once

#include <cstdint>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil::StyleTTS2MultiArray {

// Dense arrays of the given shape holding the values in order. A value count that differs from
// the shape's product fails with StyleTTS2Error::invalidTensorShape.
coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape);
coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape);

// All elements as floats, read in storage order as if dense (model outputs are dense).
std::vector<float> extractFloats(const coreml::MLMultiArray& array);

std::vector<int64_t> shape(const coreml::MLMultiArray& array);

}  // namespace sonveil::StyleTTS2MultiArray
