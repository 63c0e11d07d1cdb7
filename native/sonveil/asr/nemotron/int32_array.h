#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/coreml/ml_multi_array.h"

// An array helper shared by the streaming engines (the English and multilingual Nemotron, end of
// utterance, Unified); not part of the public interface.
namespace sonveil::streaming_detail {

// An Int32 array of the shape with every element set to the value.
inline coreml::MLMultiArrayPtr int32Array(const coreml::MLMultiArray::Shape& shape, int32_t value) {
  auto array = coreml::MLMultiArray::make(shape, coreml::DataType::Int32);
  std::fill_n(array->data<int32_t>(), array->count(), value);
  return array;
}

}  // namespace sonveil::streaming_detail
