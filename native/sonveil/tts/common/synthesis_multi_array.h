#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/common/shape_text.h"

namespace sonveil {

// The conversions between flat lists of numbers and the runtime's dense model arrays that the
// synthesis engines share, reporting with the engine's error: `Error` offers
// invalidTensorShape(stage, expected, got). An engine names its kit with a using-declaration
// (StyleTTS2MultiArray, Supertonic3MultiArray).
template <typename Error>
struct SynthesisMultiArray {
  SynthesisMultiArray() = delete;

  // An empty shape counts as one element. A value count that differs from the shape's element
  // count fails with Error::invalidTensorShape, stage "makeFloat32" / "makeInt32":
  // "... expected 6 (shape [2, 3]), got 5".
  static coreml::MLMultiArrayPtr makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape) {
    return checkedFloat32Array(values, shape, mismatch("makeFloat32", shape, values.size()));
  }
  static coreml::MLMultiArrayPtr makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
    return checkedInt32Array(values, shape, mismatch("makeInt32", shape, values.size()));
  }
  // Every element as a float in element order (the runtime's denseFloats).
  static std::vector<float> extractFloats(const coreml::MLMultiArray& array) { return denseFloats(array); }
  static std::vector<int64_t> shape(const coreml::MLMultiArray& array) { return array.shape(); }

 private:
  static auto mismatch(const char* stage, const std::vector<int64_t>& shape, std::size_t count) {
    return [stage, &shape, count](int64_t expected) {
      return Error::invalidTensorShape(stage, std::to_string(expected) + " (shape " + shapeText(shape) + ")",
                                       std::to_string(count));
    };
  }
};

}  // namespace sonveil
