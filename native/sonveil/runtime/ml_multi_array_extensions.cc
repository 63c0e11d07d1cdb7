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

}  // namespace sonveil
