#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace coreml {

// Element types of MLMultiArray.
enum class DataType { Float16, Float32, Float64, Int32 };

size_t elementSize(DataType type);
std::string dataTypeName(DataType type);  // "Float16", "Float32", "Double", "Int32"
// The element type's code on the original platform, as error messages print it:
// 65552 Float16, 65568 Float32, 65600 Double, 131104 Int32.
int64_t dataTypeCode(DataType type);

// IEEE binary16 <-> binary32, round to nearest even.
uint16_t floatToHalf(float value);
float halfToFloat(uint16_t bits);
// Rounds a float to the nearest binary16 value (kept as float).
float roundToHalf(float value);
// The same for every value of an array, in place.
void roundToHalf(float* values, size_t count);

// Contiguous row conversions.
void convertHalfToFloat(const uint16_t* source, float* destination, size_t count);
void convertFloatToHalf(const float* source, uint16_t* destination, size_t count);

}  // namespace coreml
