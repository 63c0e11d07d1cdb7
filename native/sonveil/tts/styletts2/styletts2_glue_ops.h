#pragma once

#include <cstdint>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil::StyleTTS2GlueOps {

// The host-side steps between the synthesizer's model stages. Matrices are flat, row-major.
// Inputs that break a size precondition fail with StyleTTS2Error::invalidTensorShape naming the
// function, instead of reading or writing out of bounds.

// Frames per token from [1, T, C] duration logits: the rounded (halves away from zero) sum of
// the C sigmoids, at least 1. Fails for another rank, and for a sum that is not finite.
std::vector<int> roundDurations(const coreml::MLMultiArray& logits);

struct Alignment {
  std::vector<float> matrix;  // [N, totalFrames], token i owns a consecutive run of frames
  int totalFrames = 0;
};
Alignment buildAlignmentMatrix(const std::vector<int>& durations);

// features [channels, realN] times alignment [realN, totalFrames].
std::vector<float> matmulAligned(const std::vector<float>& features, int channels, int realN,
                                 const std::vector<float>& alignment, int totalFrames);

std::vector<float> transposeLast2D(const std::vector<float>& values, int rows, int cols);

// Every channel row delayed by one frame: its first value repeated, its last dropped.
std::vector<float> hifiganShift(const std::vector<float>& values, int channels, int frames);

struct BlendedStyle {
  std::vector<float> ref128;  // alpha * sampled + (1 - alpha) * reference, first halves
  std::vector<float> s128;    // beta * sampled + (1 - beta) * reference, second halves
};
BlendedStyle blendStyle(const std::vector<float>& sPred256, const std::vector<float>& refS256, float alpha,
                        float beta);

}  // namespace sonveil::StyleTTS2GlueOps
