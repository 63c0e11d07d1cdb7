#include "sonveil/tts/styletts2/styletts2_multi_array.h"

#include <string>

#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil::StyleTTS2MultiArray {
namespace {

auto mismatch(const std::vector<int64_t>& shape, std::size_t count) {
  return [&shape, count](int64_t) {
    return StyleTTS2Error::invalidTensorShape("StyleTTS2MultiArray", shapeText(shape),
                                              std::to_string(count) + " values");
  };
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  return checkedFloat32Array(values, shape, mismatch(shape, values.size()));
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  return checkedInt32Array(values, shape, mismatch(shape, values.size()));
}

std::vector<float> extractFloats(const coreml::MLMultiArray& array) { return denseFloats(array); }

}  // namespace sonveil::StyleTTS2MultiArray
