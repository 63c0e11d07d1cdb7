#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"

#include <algorithm>
#include <limits>
#include <string>

#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using coreml::DataType;
using coreml::MLMultiArray;
using coreml::MLMultiArrayPtr;

namespace {

// Element (0, i, j) of a rank-3 array through its strides, widened to float.
float element(const MLMultiArray& array, int64_t i, int64_t j) {
  const auto& strides = array.strides();
  return MultilingualFrameArrays::storedFloat(array, i * strides[1] + j * strides[2]);
}

void copyFrames(const MLMultiArray& from, int64_t fromFrame, MLMultiArray& to, int64_t toFrame, int64_t frames,
                int64_t bands) {
  const int64_t width = to.shape()[2];
  float* out = to.data<float>();
  for (int64_t m = 0; m < bands; ++m) {
    for (int64_t j = 0; j < frames; ++j) out[m * width + toFrame + j] = element(from, m, fromFrame + j);
  }
}

// Frame `t` of "encoded" [1, D, T] (`framesLast`) or "encoder_proj" [1, T, P], as many of its
// values as `into` holds, as float32 in storage order.
void fillStep(MLMultiArray& into, const MLMultiArray& from, int64_t t, bool framesLast) {
  const int64_t width = std::min(from.shape()[framesLast ? 1 : 2], into.count());
  float* out = into.data<float>();
  for (int64_t i = 0; i < width; ++i) out[i] = framesLast ? element(from, i, t) : element(from, t, i);
}

// The whole of frame `t` as float32 [1, D, 1] (`framesLast`) or [1, 1, P].
MLMultiArrayPtr stepOf(const MLMultiArray& from, int64_t t, bool framesLast, const char* what) {
  MultilingualFrameArrays::requireRank3(from, what);
  const int64_t width = from.shape()[framesLast ? 1 : 2];
  auto out = MLMultiArray::make(framesLast ? MLMultiArray::Shape{1, width, 1} : MLMultiArray::Shape{1, 1, width},
                                DataType::Float32);
  fillStep(*out, from, t, framesLast);
  return out;
}

}  // namespace

void MultilingualFrameArrays::requireRank3(const MLMultiArray& array, const char* what) {
  if (array.shape().size() != 3 || array.shape()[0] < 1) {
    throw ASRError::processingFailed(std::string(what) + " must have shape [1, C, T]");
  }
}

MLMultiArrayPtr MultilingualFrameArrays::prependMelCachePure(const MLMultiArray* melCache, const MLMultiArray& chunkMel,
                                                             int64_t totalMelFrames, int64_t melFeatures,
                                                             int64_t preEncodeCache) {
  requireRank3(chunkMel, "Mel features");
  auto out = MLMultiArray::make({1, melFeatures, totalMelFrames}, DataType::Float32);
  if (melCache != nullptr) {
    requireRank3(*melCache, "Mel cache");
    copyFrames(*melCache, 0, *out, 0, std::min(melCache->shape()[2], totalMelFrames),
               std::min(melFeatures, melCache->shape()[1]));
  }
  const int64_t n = std::max<int64_t>(0, std::min(totalMelFrames - preEncodeCache, chunkMel.shape()[2]));
  copyFrames(chunkMel, 0, *out, preEncodeCache, n, std::min(melFeatures, chunkMel.shape()[1]));
  return out;
}

MLMultiArrayPtr MultilingualFrameArrays::extractMelCachePure(const MLMultiArray& chunkMel, int64_t melFeatures,
                                                             int64_t preEncodeCache) {
  requireRank3(chunkMel, "Mel features");
  const int64_t frames = chunkMel.shape()[2];
  const int64_t n = std::min(frames, preEncodeCache);
  auto out = MLMultiArray::make({1, melFeatures, n}, DataType::Float32);
  copyFrames(chunkMel, frames - n, *out, 0, n, std::min(melFeatures, chunkMel.shape()[1]));
  return out;
}

void MultilingualFrameArrays::fillEncoderStep(MLMultiArray& into, const MLMultiArray& encoded, int64_t timeIndex) {
  fillStep(into, encoded, timeIndex, true);
}

void MultilingualFrameArrays::fillEncoderProjStep(MLMultiArray& into, const MLMultiArray& proj, int64_t timeIndex) {
  fillStep(into, proj, timeIndex, false);
}

MLMultiArrayPtr MultilingualFrameArrays::extractEncoderStep(const MLMultiArray& encoded, int64_t timeIndex) {
  return stepOf(encoded, timeIndex, true, "Encoder output");
}

MLMultiArrayPtr MultilingualFrameArrays::extractEncoderProjStep(const MLMultiArray& proj, int64_t timeIndex) {
  return stepOf(proj, timeIndex, false, "Encoder projection");
}

MLMultiArrayPtr MultilingualFrameArrays::sliceDecoderOutput(const MLMultiArray& decoderOutput) {
  requireRank3(decoderOutput, "Decoder output");
  if (decoderOutput.shape()[2] < 1) throw ASRError::processingFailed("Decoder failed");
  const int64_t hidden = decoderOutput.shape()[1];
  auto out = MLMultiArray::make({1, hidden, 1}, DataType::Float32);
  float* values = out->data<float>();
  for (int64_t i = 0; i < hidden; ++i) values[i] = element(decoderOutput, i, 0);
  return out;
}

float MultilingualFrameArrays::storedFloat(const MLMultiArray& array, int64_t offset) {
  switch (array.dataType()) {
    case DataType::Float16:
      return coreml::halfToFloat(array.data<uint16_t>()[offset]);
    case DataType::Float32:
      return array.data<float>()[offset];
    case DataType::Float64:
      return static_cast<float>(array.data<double>()[offset]);
    case DataType::Int32:
      return static_cast<float>(array.data<int32_t>()[offset]);
  }
  return 0;
}

void MultilingualFrameArrays::requireProjection(const MLMultiArray& projection, int64_t frames) {
  const auto& shape = projection.shape();
  if (shape.size() != 3 || shape[0] < 1 || shape[1] < frames || shape[2] != projectionWidth) {
    throw ASRError::processingFailed("Encoder projection must be [1, " + std::to_string(frames) + ", " +
                                     std::to_string(projectionWidth) + "]");
  }
}

int64_t MultilingualFrameArrays::windowRowArgmax(const MLMultiArray& logits, int64_t row, int64_t blank) {
  const auto& strides = logits.strides();
  const int64_t classes = logits.shape()[3];
  // The most negative finite float: a row with nothing above it (all NaN) answers blank.
  float best = -std::numeric_limits<float>::max();
  int64_t index = blank;
  const int64_t base = row * strides[1];
  const float* raw = logits.dataType() == DataType::Float32 ? logits.data<float>() : nullptr;
  for (int64_t v = 0; v < classes; ++v) {
    const int64_t offset = base + v * strides[3];
    const float score = raw ? raw[offset] : storedFloat(logits, offset);
    if (score > best) {
      best = score;
      index = v;
    }
  }
  return index;
}

int64_t MultilingualFrameArrays::findMaxIndex(const coreml::MLMultiArray& logits) { return maxLogitIndex(logits); }

}  // namespace sonveil
