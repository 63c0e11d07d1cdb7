#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Sets every element to `value`: one fill when the storage is unpadded and the type allows it
// (zero for any type; Int32, Float32 and Float64 otherwise), element by element else.
void resetData(coreml::MLMultiArray& array, double value);

// Copies `source` into `destination`: one block copy when types, shapes and strides match and
// the storage is unpadded, else value by value over the destination's linear indices. Throws
// ANEMemoryUtils::ANEMemoryError(invalidShape) and writes nothing when the source holds fewer
// elements than the destination.
void copyData(coreml::MLMultiArray& destination, const coreml::MLMultiArray& source);

// A new dense row-major array of the shape holding the values in order. The caller checks that
// the value count is the shape's element count (each engine reports a mismatch its own way).
coreml::MLMultiArrayPtr denseFloat32Array(std::span<const float> values, const coreml::MLMultiArray::Shape& shape);
coreml::MLMultiArrayPtr denseInt32Array(std::span<const int32_t> values, const coreml::MLMultiArray::Shape& shape);

// The element count of a shape, 1 for an empty one; -1 when a dimension is negative or the product
// overflows, so that no value count matches it.
int64_t shapeElementCount(const coreml::MLMultiArray::Shape& shape);

// The dense arrays above once the values fill the shape exactly; otherwise nothing is made and the
// exception `mismatch(shapeElementCount(shape))` returns is thrown: each engine reports a mismatch
// with its own error.
template <typename Mismatch>
coreml::MLMultiArrayPtr checkedFloat32Array(std::span<const float> values, const coreml::MLMultiArray::Shape& shape,
                                            const Mismatch& mismatch) {
  const int64_t count = shapeElementCount(shape);
  if (count != static_cast<int64_t>(values.size())) throw mismatch(count);
  return denseFloat32Array(values, shape);
}
template <typename Mismatch>
coreml::MLMultiArrayPtr checkedInt32Array(std::span<const int32_t> values, const coreml::MLMultiArray::Shape& shape,
                                          const Mismatch& mismatch) {
  const int64_t count = shapeElementCount(shape);
  if (count != static_cast<int64_t>(values.size())) throw mismatch(count);
  return denseInt32Array(values, shape);
}

// Every element as a float in element order, the storage read as one dense block (model
// outputs are dense). Storage that cannot hold that block (a broadcast view) is read element
// by element instead.
std::vector<float> denseFloats(const coreml::MLMultiArray& array);

// The first `count` (at most count()) elements as floats in element order, whatever the
// strides and type.
std::vector<float> leadingFloats(const coreml::MLMultiArray& array, int64_t count);

}  // namespace sonveil
