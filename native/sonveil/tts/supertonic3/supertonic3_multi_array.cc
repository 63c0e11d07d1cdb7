#include "sonveil/tts/supertonic3/supertonic3_multi_array.h"

#include <string>

#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil::Supertonic3MultiArray {
namespace {

auto mismatch(const char* stage, const std::vector<int64_t>& shape, std::size_t count) {
  return [stage, &shape, count](int64_t expected) {
    return Supertonic3Error::invalidTensorShape(
        stage, std::to_string(expected) + " (shape " + Supertonic3Error::listNotation(shape) + ")",
        std::to_string(count));
  };
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  return checkedFloat32Array(values, shape, mismatch("makeFloat32", shape, values.size()));
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  return checkedInt32Array(values, shape, mismatch("makeInt32", shape, values.size()));
}

std::vector<float> extractFloats(const coreml::MLMultiArray& array) { return denseFloats(array); }

}  // namespace sonveil::Supertonic3MultiArray
