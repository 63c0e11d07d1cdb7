#pragma once

#include <cstdint>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil::Supertonic3MultiArray {

// A dense row-major array of the shape holding the values in order. An empty shape counts as
// one element. Throws Supertonic3Error::invalidTensorShape (stage "makeFloat32" / "makeInt32")
// when the value count differs from the shape's element count.
coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape);
coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape);

}  // namespace sonveil::Supertonic3MultiArray
