#include "sonveil/asr/parakeet/encoder_frame_view.h"

#include <cblas.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "sonveil/asr/parakeet/parakeet_internal.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

using parakeet_detail::fitsInt32;

}  // namespace

std::string shapeList(const coreml::MLMultiArray::Shape& shape) {
  std::string out = "[";
  for (size_t i = 0; i < shape.size(); ++i) out += (i ? ", " : "") + std::to_string(shape[i]);
  return out + "]";
}

int64_t dataTypeRawValue(coreml::DataType type) { return coreml::dataTypeCode(type); }

EncoderFrameView::EncoderFrameView(coreml::MLMultiArrayPtr encoderOutput, int64_t validLength,
                                   int64_t expectedHiddenSize)
    : hiddenSize_(expectedHiddenSize), array_(std::move(encoderOutput)) {
  const auto& shape = array_->shape();
  if (shape.size() != 3) throw ASRError::processingFailed("Invalid encoder output shape: " + shapeList(shape));
  if (shape[0] != 1) throw ASRError::processingFailed("Unsupported batch dimension: " + std::to_string(shape[0]));
  if (shape[1] == hiddenSize_) {
    hiddenAxis_ = 1;
    timeAxis_ = 2;
  } else if (shape[2] == hiddenSize_) {
    hiddenAxis_ = 2;
    timeAxis_ = 1;
  } else {
    throw ASRError::processingFailed("Encoder hidden size mismatch: " + shapeList(shape) + ", expected " +
                                     std::to_string(hiddenSize_));
  }
  const auto& strides = array_->strides();
  hiddenStride_ = strides[static_cast<size_t>(hiddenAxis_)];
  timeStride_ = strides[static_cast<size_t>(timeAxis_)];
  validLength_ = std::min(shape[static_cast<size_t>(timeAxis_)], validLength);
  if (validLength_ < 1) throw ASRError::processingFailed("Encoder output has no frames");
  if (array_->dataType() != coreml::DataType::Float32) {
    throw ASRError::processingFailed("Unsupported encoder output type: " + coreml::dataTypeName(array_->dataType()));
  }
  dataPointer_ = array_->data<float>();
}

void EncoderFrameView::copyFrame(int64_t index, float* destination, int64_t destinationStride) const {
  if (index < 0 || index >= validLength_) {
    throw ASRError::processingFailed("Encoder frame index out of range: " + std::to_string(index));
  }
  const float* source = dataPointer_ + index * timeStride_ + baseOffset_;
  if (hiddenStride_ == 0) throw ASRError::processingFailed("Invalid hidden stride: 0");
  if (!fitsInt32(hiddenSize_)) throw ASRError::processingFailed("Hidden size exceeds supported range");
  if (!fitsInt32(hiddenStride_)) throw ASRError::processingFailed("Hidden stride exceeds supported range");
  if (!fitsInt32(destinationStride)) throw ASRError::processingFailed("Destination stride exceeds supported range");
  if (hiddenStride_ == 1 && destinationStride == 1) {
    if (source != destination) std::memmove(destination, source, static_cast<size_t>(hiddenSize_) * sizeof(float));
    return;
  }
  cblas_scopy(static_cast<blasint>(hiddenSize_), source, static_cast<blasint>(hiddenStride_), destination,
              static_cast<blasint>(destinationStride));
}

}  // namespace sonveil
