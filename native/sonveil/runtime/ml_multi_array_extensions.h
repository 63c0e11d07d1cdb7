#pragma once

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

}  // namespace sonveil
