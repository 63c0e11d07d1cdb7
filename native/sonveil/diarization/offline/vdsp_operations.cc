#include "sonveil/diarization/offline/vdsp_operations.h"

#include <cmath>
#include <limits>

namespace sonveil {

float VDSPOperations::logSumExp(const std::vector<float>& x) {
  return logSumExp(x.data(), static_cast<int64_t>(x.size()));
}

float VDSPOperations::logSumExp(const float* x, int64_t count) {
  if (count <= 0) return -std::numeric_limits<float>::infinity();
  float m = x[0];
  for (int64_t i = 1; i < count; ++i) {
    if (x[i] > m) m = x[i];
  }
  float sum = 0;
  for (int64_t i = 0; i < count; ++i) sum += std::exp(x[i] + -m);
  return m + std::log(sum);
}

}  // namespace sonveil
