#pragma once

#include <cstdint>
#include <string>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// Arrays in the Neural Engine layout: storage aligned to 64 bytes, row-major strides with
// only the innermost dimension padded to a multiple of 16 elements.
namespace ANEMemoryUtils {

inline constexpr int64_t aneAlignment = 64;
inline constexpr int64_t aneTileSize = 16;

enum class ANEMemoryErrorCase { allocationFailed, invalidShape, unsupportedDataType };

class ANEMemoryError : public EngineErrorOf<ANEMemoryError, ANEMemoryErrorCase> {
 public:
  explicit ANEMemoryError(Case c);
  bool operator==(const ANEMemoryError& other) const { return errorCase() == other.errorCase(); }
};

// Strides of the Neural Engine layout; an empty shape has no strides.
coreml::MLMultiArray::Shape calculateOptimalStrides(const coreml::MLMultiArray::Shape& shape);

// Bytes per element: 2 for Float16, 8 for Float64, 4 otherwise.
int64_t getElementSize(coreml::DataType dataType);

// A new array in the Neural Engine layout that owns 64-byte aligned storage (size rounded up
// to a multiple of 64, at least 64). Throws ANEMemoryError(allocationFailed or invalidShape for
// negative dimensions); errors of the array wrapper pass through.
coreml::MLMultiArrayPtr createAlignedArray(const coreml::MLMultiArray::Shape& shape,
                                           coreml::DataType dataType, bool zeroClear);

// A view `offset` elements into `source`'s storage, with the given strides or the Neural
// Engine ones. It keeps `source` alive. Throws ANEMemoryError(invalidShape) when the view would
// reach beyond the source's storage.
coreml::MLMultiArrayPtr createZeroCopyView(const coreml::MLMultiArrayPtr& source, int64_t offset,
                                           const coreml::MLMultiArray::Shape& shape,
                                           const coreml::MLMultiArray::Shape* strides = nullptr);

// A new Float16 array (Neural Engine layout) from a Float32 one. The source's storage is read
// as one contiguous row of count() values, so it must be densely packed (or 1-D) with rows
// that are already a multiple of 16. Throws ANEMemoryError(unsupportedDataType) otherwise typed.
coreml::MLMultiArrayPtr convertToFloat16(const coreml::MLMultiArrayPtr& source);

// Copies `source` into `destination` (same shape and type; innermost stride 1), honouring
// each side's strides. Padding elements of the destination keep their contents unless both
// stride lists are equal. Throws ANEMemoryError(invalidShape) and copies nothing when the
// arrays do not meet those conditions.
void strideAwareCopy(const coreml::MLMultiArray& source, coreml::MLMultiArray& destination);

}  // namespace ANEMemoryUtils

// Touches the first and last element so their pages are resident before a prediction.
void prefetchToNeuralEngine(const coreml::MLMultiArray& array);

}  // namespace sonveil
