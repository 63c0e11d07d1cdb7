#pragma once

#include <array>
#include <cstdint>

namespace sonveil {

// Deterministic generator of the flow noise: xoshiro256** seeded by SplitMix64. A plain
// value: a copy continues the sequence independently from where the original stood.
struct SeededRNG {
  static constexpr int noiseValues = 32;

  explicit SeededRNG(uint64_t seed);

  uint64_t next();
  // Uniform in [0, n), by multiply-and-reject; a rejection consumes another output.
  uint32_t bounded(uint32_t n);
  // Uniform on the closed interval [lo, hi] over a grid of 2^24 + 1 points.
  float uniformClosed(float lo, float hi);
  // One latent frame of Gaussian noise scaled by sqrt(temperature) (Box-Muller, cosine only).
  void flowNoise(float temperature, float* out);
  std::array<float, noiseValues> flowNoise(float temperature);

  // 8 bytes from the operating system's cryptographic source.
  static uint64_t randomSeed();

  std::array<uint64_t, 4> s;
};

}  // namespace sonveil
