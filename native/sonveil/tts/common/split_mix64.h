#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sonveil {

// The SplitMix64 generator with the draws the speech-token engines take from it. Seeded with
// the seed itself (zero allowed), so a seeded run repeats bit for bit.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) noexcept : state_(seed) {}

  uint64_t next() noexcept {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // [0, 1) with 53 bits.
  double uniform() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Box-Muller, cosine branch only: two uniform draws per value.
  float normal() noexcept {
    const double u1 = uniform();
    const double u2 = uniform();
    return static_cast<float>(std::sqrt(-2.0 * std::log(std::max(u1, 1e-12))) * std::cos(6.283185307179586 * u2));
  }

  // About [-pi, pi), in single precision with the float one below the nearest to pi.
  float phase() noexcept {
    const float u = static_cast<float>(uniform());
    return (u + u) * kPi - kPi;
  }

  static constexpr float kPi = std::bit_cast<float>(0x40490FDAu);

  uint64_t state() const noexcept { return state_; }

 private:
  uint64_t state_;
};

// The draw of both Chatterbox samplers: walks the positive weights in index order subtracting
// each from `r`; the first index that brings r to 0 or below is the result, else the last
// positive index (rounding), else 0.
inline int64_t drawByWeights(const std::vector<float>& weights, float r) {
  int64_t lastPositive = -1;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (!(weights[i] > 0)) continue;
    lastPositive = static_cast<int64_t>(i);
    r -= weights[i];
    if (r <= 0) return static_cast<int64_t>(i);
  }
  return lastPositive >= 0 ? lastPositive : 0;
}

}  // namespace sonveil
