#pragma once

#include <cstdint>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// The array steps of the multilingual chunk pipeline and decode paths: the encoder's mel input
// with the retained frames, one frame of the encoder output, the prediction network's output
// and the choice of the best class. Arrays are read through their shapes and strides; Float16
// is widened. New arrays are Float32; only their creation throws.
struct MultilingualFrameArrays {
  // ASRError.processingFailed("<what> must have shape [1, C, T]") unless the array has three
  // axes and a first one of at least 1.
  static void requireRank3(const coreml::MLMultiArray& array, const char* what);
  // The encoder input [1, melFeatures, totalMelFrames]: the retained frames (when any), then the
  // chunk's frames from `preEncodeCache` on.
  static coreml::MLMultiArrayPtr prependMelCachePure(const coreml::MLMultiArray* melCache,
                                                     const coreml::MLMultiArray& chunkMel, int64_t totalMelFrames,
                                                     int64_t melFeatures, int64_t preEncodeCache);
  // The last min(frames, preEncodeCache) frames of a chunk's mel.
  static coreml::MLMultiArrayPtr extractMelCachePure(const coreml::MLMultiArray& chunkMel, int64_t melFeatures,
                                                     int64_t preEncodeCache);
  // Frame t of "encoded" [1, D, T] / "encoder_proj" [1, T, P] into a Float32 buffer of D / P
  // elements in storage order, or into a new [1, D, 1] / [1, 1, P] array.
  static void fillEncoderStep(coreml::MLMultiArray& into, const coreml::MLMultiArray& encoded, int64_t timeIndex);
  static coreml::MLMultiArrayPtr extractEncoderStep(const coreml::MLMultiArray& encoded, int64_t timeIndex);
  static void fillEncoderProjStep(coreml::MLMultiArray& into, const coreml::MLMultiArray& proj, int64_t timeIndex);
  static coreml::MLMultiArrayPtr extractEncoderProjStep(const coreml::MLMultiArray& proj, int64_t timeIndex);
  // Position 0 of the last axis of a decoder output [1, H, T], as [1, H, 1].
  static coreml::MLMultiArrayPtr sliceDecoderOutput(const coreml::MLMultiArray& decoderOutput);
  // Index of the largest Float32 logit, the first of equal maxima.
  static int64_t findMaxIndex(const coreml::MLMultiArray& logits);
  // Width of a projected encoder frame and of the prediction network's output.
  static constexpr int64_t projectionWidth = 640;
  // "encoder_proj" holds at least `frames` frames of projectionWidth values;
  // ASRError::processingFailed otherwise.
  static void requireProjection(const coreml::MLMultiArray& projection, int64_t frames);
  // Element `offset` of the storage as Float32.
  static float storedFloat(const coreml::MLMultiArray& array, int64_t offset);
  // The plain best class of row `row` of batched [1, K, 1, V] logits (Float16 or Float32,
  // through the strides): the lowest index of the highest score; blank when no score is above
  // the most negative finite float (all NaN).
  static int64_t windowRowArgmax(const coreml::MLMultiArray& logits, int64_t row, int64_t blank);
};

}  // namespace sonveil
