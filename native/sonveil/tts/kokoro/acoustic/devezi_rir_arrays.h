#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Builds the model inputs of the legacy chain and copies outputs between its stages. Every
// array owns a 64-byte-aligned, zero-filled block with 16 KiB of slack beyond the data, in
// row-major order. A value count that differs from the shape's element count is a programming
// error and stops the process.
struct DeveziRirArrays {
  using Shape = coreml::MLMultiArray::Shape;
  using Array = coreml::MLMultiArrayPtr;

  static constexpr std::size_t slackBytes = 16384;

  static Array makeArray(const Shape& shape, coreml::DataType type);
  static Array int32Array(const Shape& shape, std::span<const std::int32_t> values);
  static Array float32Array(const Shape& shape, std::span<const float> values);
  static Array float16Array(const Shape& shape, std::span<const float> values);
  // A new array of `shape` holding the source's values in linear order.
  static Array float32Array(const Shape& shape, const coreml::MLMultiArray& source);
  static Array float16Array(const Shape& shape, const coreml::MLMultiArray& source);
  // The values in linear index order.
  static std::vector<float> readFloats(const coreml::MLMultiArray& array);

  // Row-major layout up to axes of size 0 or 1, whose strides do not matter.
  static bool isContiguous(const Shape& shape, const Shape& strides);
};

// The v3 pipeline's counterpart: arrays allocated by the runtime with shape and type alone
// (an empty shape holds one element); a copy from a non-contiguous array reads its values as
// floats first.
struct DeveziRirV3Arrays {
  using Shape = coreml::MLMultiArray::Shape;
  using Array = coreml::MLMultiArrayPtr;

  static Array int32Array(const Shape& shape, std::span<const std::int32_t> values);
  static Array float32Array(const Shape& shape, std::span<const float> values);
  static Array float16Array(const Shape& shape, std::span<const float> values);
  static Array float32Array(const Shape& shape, const coreml::MLMultiArray& source);
  static Array float16Array(const Shape& shape, const coreml::MLMultiArray& source);
  static std::vector<float> readFloats(const coreml::MLMultiArray& array);
};

}  // namespace sonveil
