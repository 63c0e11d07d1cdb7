#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

// Small vector kernels shared by the offline diarization stages.
struct VDSPOperations {
  // ln Σ exp(x) computed around the maximum, in single precision; −∞ for an empty input.
  static float logSumExp(const std::vector<float>& x);
  static float logSumExp(const float* x, int64_t count);
};

}  // namespace sonveil
