#pragma once

#include <cstdint>
#include <string>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// One encoder frame at a time out of a rank-3 Float32 encoder output whose hidden and time
// axes come in either order ([1, H, T] or [1, T, H]) with the runtime's strides.
class EncoderFrameView {
 public:
  // Throws ASRError::processingFailed for another rank, batch, width or element type, or no frame.
  EncoderFrameView(coreml::MLMultiArrayPtr encoderOutput, int64_t validLength, int64_t expectedHiddenSize);

  // Writes the H values of frame `index` to `destination`, `destinationStride` floats apart.
  void copyFrame(int64_t index, float* destination, int64_t destinationStride) const;

  int64_t hiddenSize() const { return hiddenSize_; }
  int64_t validLength() const { return validLength_; }
  const coreml::MLMultiArrayPtr& array() const { return array_; }
  int64_t timeAxis() const { return timeAxis_; }
  int64_t hiddenAxis() const { return hiddenAxis_; }
  int64_t timeStride() const { return timeStride_; }
  int64_t hiddenStride() const { return hiddenStride_; }

 private:
  int64_t hiddenSize_;
  int64_t validLength_ = 0;
  coreml::MLMultiArrayPtr array_;
  int64_t timeAxis_ = 2;
  int64_t hiddenAxis_ = 1;
  int64_t timeStride_ = 0;
  int64_t hiddenStride_ = 0;
  int64_t baseOffset_ = 0;
  const float* dataPointer_ = nullptr;
};

// "[1, 640]": a shape as the error messages write it.
std::string shapeList(const coreml::MLMultiArray::Shape& shape);
// The element type's code on the original platform (65568 for Float32, 131104 for Int32, ...).
int64_t dataTypeRawValue(coreml::DataType type);

}  // namespace sonveil
