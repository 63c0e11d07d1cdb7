#pragma once

#include <cstdint>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil::StyleTTS2MultiArray {

// Dense arrays of the given shape holding the values in order. A value count that differs from
// the shape's product fails with StyleTTS2Error::invalidTensorShape. Outputs are read with
// denseFloats (sonveil/runtime/ml_multi_array_extensions.h).
coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape);
coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape);

}  // namespace sonveil::StyleTTS2MultiArray
