#include "sonveil/tts/styletts2/styletts2_multi_array.h"

#include <string>

#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil::StyleTTS2MultiArray {
namespace {

template <typename T>
void checkCount(const std::vector<T>& values, const std::vector<int64_t>& shape) {
  int64_t product = 1;
  for (int64_t d : shape) product *= d;
  if (product != static_cast<int64_t>(values.size())) {
    throw StyleTTS2Error::invalidTensorShape("StyleTTS2MultiArray", shapeText(shape),
                                             std::to_string(values.size()) + " values");
  }
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  checkCount(values, shape);
  return denseFloat32Array(values, shape);
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  checkCount(values, shape);
  return denseInt32Array(values, shape);
}

}  // namespace sonveil::StyleTTS2MultiArray
