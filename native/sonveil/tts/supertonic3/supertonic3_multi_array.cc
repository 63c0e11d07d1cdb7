#include "sonveil/tts/supertonic3/supertonic3_multi_array.h"

#include <string>

#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil::Supertonic3MultiArray {
namespace {

// The element count of the shape; -1 when a dimension is negative or the product overflows.
int64_t elementCount(const std::vector<int64_t>& shape) {
  int64_t count = 1;
  for (int64_t d : shape) {
    if (d < 0 || __builtin_mul_overflow(count, d, &count)) return -1;
  }
  return count;
}

template <typename T>
void checkCount(const char* stage, const std::vector<T>& values, const std::vector<int64_t>& shape) {
  const int64_t count = elementCount(shape);
  if (count != static_cast<int64_t>(values.size())) {
    throw Supertonic3Error::invalidTensorShape(
        stage, std::to_string(count) + " (shape " + Supertonic3Error::listNotation(shape) + ")",
        std::to_string(values.size()));
  }
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  checkCount("makeFloat32", values, shape);
  return denseFloat32Array(values, shape);
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  checkCount("makeInt32", values, shape);
  return denseInt32Array(values, shape);
}

}  // namespace sonveil::Supertonic3MultiArray
