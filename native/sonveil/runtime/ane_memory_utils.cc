#include "sonveil/runtime/ane_memory_utils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/coreml/data_type.h"

namespace sonveil {
namespace ANEMemoryUtils {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;
using Shape = MLMultiArray::Shape;

const char* caseName(ANEMemoryError::Case c) {
  switch (c) {
    case ANEMemoryError::Case::allocationFailed: return "allocationFailed";
    case ANEMemoryError::Case::invalidShape: return "invalidShape";
    case ANEMemoryError::Case::unsupportedDataType: return "unsupportedDataType";
  }
  return "unknown";
}

// Elements the layout spans: stride(0) x d(0), padding included.
int64_t layoutElementCount(const Shape& shape, const Shape& strides) {
  if (shape.empty() || strides.empty()) return 0;
  return strides[0] * shape[0];
}

}  // namespace

// The cases carry no text of their own; the description is the generic one for the type.
ANEMemoryError::ANEMemoryError(Case c)
    : EngineErrorOf(c,
                    c == Case::allocationFailed ? Kind::inferenceFailed
                    : c == Case::invalidShape   ? Kind::invalidInput
                                                : Kind::unsupported,
                    std::string("The operation couldn't be completed. (ANEMemoryUtils.ANEMemoryError error ") +
                        std::to_string(static_cast<int>(c)) + ".)",
                    caseName(c)) {}

Shape calculateOptimalStrides(const Shape& shape) {
  Shape strides(shape.size());
  if (shape.empty()) return strides;
  int64_t stride = 1;
  for (size_t k = shape.size(); k-- > 0;) {
    strides[k] = stride;
    int64_t extent = shape[k];
    if (k == shape.size() - 1) extent = (extent + aneTileSize - 1) / aneTileSize * aneTileSize;
    stride *= extent;
  }
  return strides;
}

int64_t getElementSize(DataType dataType) {
  switch (dataType) {
    case DataType::Float16: return 2;
    case DataType::Float64: return 8;
    default: return 4;
  }
}

coreml::MLMultiArrayPtr createAlignedArray(const Shape& shape, DataType dataType, bool zeroClear) {
  // Refuse shapes whose byte size cannot be represented before computing the layout.
  int64_t limit = std::numeric_limits<int64_t>::max() / 64;
  int64_t total = 1;
  for (size_t k = 0; k < shape.size(); ++k) {
    int64_t d = shape[k];
    if (d < 0) throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
    if (k == shape.size() - 1) d = (d + aneTileSize - 1) / aneTileSize * aneTileSize;
    if (d != 0 && total > limit / d) throw ANEMemoryError(ANEMemoryError::Case::allocationFailed);
    total *= d;
  }
  const Shape strides = calculateOptimalStrides(shape);
  const int64_t elements = layoutElementCount(shape, strides);
  const int64_t elementSize = getElementSize(dataType);
  int64_t bytes = elements * elementSize;
  bytes = (bytes + aneAlignment - 1) / aneAlignment * aneAlignment;
  if (bytes < aneAlignment) bytes = aneAlignment;

  void* storage = std::aligned_alloc(static_cast<size_t>(aneAlignment), static_cast<size_t>(bytes));
  if (storage == nullptr) throw ANEMemoryError(ANEMemoryError::Case::allocationFailed);
  if (zeroClear) std::memset(storage, 0, static_cast<size_t>(bytes));
  try {
    return MLMultiArray::wrap(storage, shape, dataType, strides, bytes / elementSize,
                              [](void* p) { std::free(p); });
  } catch (...) {
    std::free(storage);
    throw;
  }
}

coreml::MLMultiArrayPtr createZeroCopyView(const coreml::MLMultiArrayPtr& source, int64_t offset,
                                           const Shape& shape, const Shape* strides) {
  if (!source) throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  const int64_t size = getElementSize(source->dataType());
  const Shape viewStrides = strides != nullptr ? *strides : calculateOptimalStrides(shape);
  if (viewStrides.size() != shape.size() || offset < 0)
    throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  for (int64_t d : shape)
    if (d < 0) throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  const int64_t needed = layoutElementCount(shape, viewStrides);
  const int64_t available = layoutElementCount(source->shape(), source->strides());
  if (available * size < offset * size + needed * size)
    throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  // The source's own first stride may promise more than its storage holds (a source with
  // unusual strides); the platform's view refuses that case rather than reading past the end.
  return MLMultiArray::view(source, offset, shape, viewStrides);
}

coreml::MLMultiArrayPtr convertToFloat16(const coreml::MLMultiArrayPtr& source) {
  if (!source || source->dataType() != DataType::Float32)
    throw ANEMemoryError(ANEMemoryError::Case::unsupportedDataType);
  auto result = createAlignedArray(source->shape(), DataType::Float16, false);
  const int64_t count = source->count();
  // Read as one contiguous row; never past either storage.
  if (count > source->storageCapacity() || count > result->storageCapacity())
    throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  coreml::convertFloatToHalf(source->data<float>(), result->data<uint16_t>(), static_cast<size_t>(count));
  return result;
}

void strideAwareCopy(const MLMultiArray& source, MLMultiArray& destination) {
  const Shape& shape = destination.shape();
  if (source.shape() != shape || source.dataType() != destination.dataType())
    throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  if (shape.empty() || destination.count() == 0) return;
  const Shape& from = source.strides();
  const Shape& to = destination.strides();
  if (from.size() < shape.size() || to.size() < shape.size() || from.back() != 1 || to.back() != 1)
    throw ANEMemoryError(ANEMemoryError::Case::invalidShape);
  const int64_t size = getElementSize(destination.dataType());
  const auto* src = static_cast<const char*>(source.dataPointer());
  auto* dst = static_cast<char*>(destination.dataPointer());

  if (from == to) {
    // Whole storage in one block, inner padding included (bounded by what both hold).
    int64_t elements = std::min({layoutElementCount(shape, to), source.storageCapacity(),
                                 destination.storageCapacity()});
    std::memcpy(dst, src, static_cast<size_t>(elements * size));
    return;
  }
  const size_t rowBytes = static_cast<size_t>(shape.back() * size);
  if (shape.size() == 1) {
    std::memcpy(dst, src, rowBytes);
    return;
  }
  const size_t outer = shape.size() - 1;
  Shape index(outer, 0);
  const int64_t rows = destination.count() / shape.back();
  for (int64_t r = 0; r < rows; ++r) {
    int64_t fromOffset = 0, toOffset = 0;
    for (size_t k = 0; k < outer; ++k) {
      fromOffset += index[k] * from[k];
      toOffset += index[k] * to[k];
    }
    std::memcpy(dst + toOffset * size, src + fromOffset * size, rowBytes);
    for (size_t k = outer; k-- > 0;) {
      if (++index[k] < shape[k]) break;
      index[k] = 0;
    }
  }
}

}  // namespace ANEMemoryUtils

void prefetchToNeuralEngine(const coreml::MLMultiArray& array) {
  if (array.count() <= 0) return;
  volatile double first = array.value(0);
  volatile double last = array.value(array.count() - 1);
  (void)first;
  (void)last;
}

}  // namespace sonveil
