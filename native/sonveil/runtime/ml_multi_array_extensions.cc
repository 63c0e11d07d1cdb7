#include "sonveil/runtime/ml_multi_array_extensions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sonveil/runtime/ane_memory_utils.h"

namespace sonveil {
namespace {

using coreml::DataType;

// Storage holds exactly count() elements in row-major order: no padding anywhere.
bool isUnpadded(const coreml::MLMultiArray& array) {
  return array.strides() == coreml::MLMultiArray::contiguousStrides(array.shape());
}

template <typename T>
coreml::MLMultiArrayPtr denseArrayOf(std::span<const T> values, const coreml::MLMultiArray::Shape& shape,
                                     DataType type) {
  auto array = coreml::MLMultiArray::make(shape, type);
  if (!values.empty()) std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(T));
  return array;
}

}  // namespace

void resetData(coreml::MLMultiArray& array, double value) {
  const int64_t count = array.count();
  if (count == 0) return;
  if (isUnpadded(array)) {
    const size_t n = static_cast<size_t>(count);
    if (value == 0.0) {
      std::memset(array.dataPointer(), 0, n * static_cast<size_t>(ANEMemoryUtils::getElementSize(array.dataType())));
      return;
    }
    switch (array.dataType()) {
      case DataType::Int32: std::fill_n(array.data<int32_t>(), n, static_cast<int32_t>(value)); return;
      case DataType::Float64: std::fill_n(array.data<double>(), n, value); return;
      case DataType::Float32: std::fill_n(array.data<float>(), n, static_cast<float>(value)); return;
      case DataType::Float16: break;
    }
  }
  for (int64_t i = 0; i < count; ++i) array.setValue(i, value);
}

void copyData(coreml::MLMultiArray& destination, const coreml::MLMultiArray& source) {
  if (source.dataType() == destination.dataType() && source.shape() == destination.shape() &&
      source.strides() == destination.strides() && isUnpadded(destination)) {
    const size_t bytes = static_cast<size_t>(destination.count()) *
                         static_cast<size_t>(ANEMemoryUtils::getElementSize(destination.dataType()));
    if (bytes > 0) std::memmove(destination.dataPointer(), source.dataPointer(), bytes);
    return;
  }
  const int64_t count = destination.count();
  if (source.count() < count) throw ANEMemoryUtils::ANEMemoryError(ANEMemoryUtils::ANEMemoryError::Case::invalidShape);
  // Read everything first so a source that shares storage with the destination is read whole.
  std::vector<double> values(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = source.value(i);
  for (int64_t i = 0; i < count; ++i) destination.setValue(i, values[static_cast<size_t>(i)]);
}

coreml::MLMultiArrayPtr denseFloat32Array(std::span<const float> values, const coreml::MLMultiArray::Shape& shape) {
  return denseArrayOf(values, shape, DataType::Float32);
}

coreml::MLMultiArrayPtr denseInt32Array(std::span<const int32_t> values, const coreml::MLMultiArray::Shape& shape) {
  return denseArrayOf(values, shape, DataType::Int32);
}

int64_t shapeElementCount(const coreml::MLMultiArray::Shape& shape) {
  int64_t count = 1;
  for (const int64_t d : shape) {
    if (d < 0 || __builtin_mul_overflow(count, d, &count)) return -1;
  }
  return count;
}

std::vector<float> denseFloats(const coreml::MLMultiArray& array) {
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

std::vector<float> leadingFloats(const coreml::MLMultiArray& array, int64_t count) {
  std::vector<float> values(static_cast<size_t>(count));
  if (array.dataType() == DataType::Float32 && array.isContiguous()) {
    if (count > 0) std::memcpy(values.data(), array.data<float>(), static_cast<size_t>(count) * sizeof(float));
  } else {
    for (int64_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = static_cast<float>(array.value(i));
  }
  return values;
}

}  // namespace sonveil
