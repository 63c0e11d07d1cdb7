#include "sonveil/tts/more/supertonic3/supertonic3_multi_array.h"

#include <cstring>
#include <string>

#include "platform/coreml/data_type.h"
#include "sonveil/tts/more/supertonic3/supertonic3_error.h"

namespace sonveil::Supertonic3MultiArray {
namespace {

using coreml::DataType;

// The element count of the shape; -1 when a dimension is negative or the product overflows.
int64_t elementCount(const std::vector<int64_t>& shape) {
  int64_t count = 1;
  for (int64_t d : shape) {
    if (d < 0 || __builtin_mul_overflow(count, d, &count)) return -1;
  }
  return count;
}

template <typename T>
coreml::MLMultiArrayPtr make(const char* stage, const std::vector<T>& values, const std::vector<int64_t>& shape,
                             DataType type) {
  const int64_t count = elementCount(shape);
  if (count != static_cast<int64_t>(values.size())) {
    throw Supertonic3Error::invalidTensorShape(
        stage, std::to_string(count) + " (shape " + Supertonic3Error::listNotation(shape) + ")",
        std::to_string(values.size()));
  }
  auto array = coreml::MLMultiArray::make(shape, type);
  if (!values.empty()) std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(T));
  return array;
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  return make("makeFloat32", values, shape, DataType::Float32);
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  return make("makeInt32", values, shape, DataType::Int32);
}

std::vector<float> extractFloats(const coreml::MLMultiArray& array) {
  const int64_t count = array.count();
  if (array.storageCapacity() < count) return array.toFloatVector();
  std::vector<float> out(static_cast<size_t>(count));
  const auto n = static_cast<size_t>(count);
  switch (array.dataType()) {
    case DataType::Float16:
      coreml::convertHalfToFloat(array.data<uint16_t>(), out.data(), n);
      break;
    case DataType::Float32:
      if (n > 0) std::memcpy(out.data(), array.data<float>(), n * sizeof(float));
      break;
    case DataType::Float64:
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(array.data<double>()[i]);
      break;
    case DataType::Int32:
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(array.data<int32_t>()[i]);
      break;
  }
  return out;
}

}  // namespace sonveil::Supertonic3MultiArray
