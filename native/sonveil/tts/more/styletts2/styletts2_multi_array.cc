#include "sonveil/tts/more/styletts2/styletts2_multi_array.h"

#include <cstring>

#include "sonveil/tts/more/styletts2/styletts2_error.h"
#include "sonveil/tts/more/styletts2/styletts2_glue_ops.h"

namespace sonveil::StyleTTS2MultiArray {
namespace {

template <typename T>
coreml::MLMultiArrayPtr make(const std::vector<T>& values, const std::vector<int64_t>& shape, coreml::DataType type) {
  int64_t product = 1;
  for (int64_t d : shape) product *= d;
  if (product != static_cast<int64_t>(values.size())) {
    throw StyleTTS2Error::invalidTensorShape("StyleTTS2MultiArray", StyleTTS2GlueOps::shapeText(shape),
                                             std::to_string(values.size()) + " values");
  }
  auto array = coreml::MLMultiArray::make(shape, type);
  if (!values.empty()) std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(T));
  return array;
}

template <typename T>
void widen(const coreml::MLMultiArray& array, std::vector<float>& out) {
  const T* data = array.data<T>();
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(data[i]);
}

}  // namespace

coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  return make(values, shape, coreml::DataType::Float32);
}

coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  return make(values, shape, coreml::DataType::Int32);
}

std::vector<float> extractFloats(const coreml::MLMultiArray& array) {
  std::vector<float> out(static_cast<size_t>(array.count()));
  // Storage that does not hold count() elements (broadcast strides) is read element by element
  // rather than past its end.
  if (array.storageCapacity() < array.count()) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(array.value(static_cast<int64_t>(i)));
    return out;
  }
  switch (array.dataType()) {
    case coreml::DataType::Float16:
      coreml::convertHalfToFloat(array.data<uint16_t>(), out.data(), out.size());
      break;
    case coreml::DataType::Float32:
      if (!out.empty()) std::memcpy(out.data(), array.dataPointer(), out.size() * sizeof(float));
      break;
    case coreml::DataType::Float64: widen<double>(array, out); break;
    case coreml::DataType::Int32: widen<int32_t>(array, out); break;
  }
  return out;
}

std::vector<int64_t> shape(const coreml::MLMultiArray& array) { return array.shape(); }

}  // namespace sonveil::StyleTTS2MultiArray
