#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace sonveil {

// Seeded standard-normal samples (SplitMix64 + the cosine branch of Box-Muller). The same seed
// gives the same samples bit for bit on every run, which is what makes a seeded synthesis
// repeatable. A copy carries the stream position with it.
struct StyleTTS2NoiseSource {
  static constexpr uint64_t zeroSeedReplacement = 0xDEADBEEFCAFEBABEULL;

  uint64_t state;

  explicit StyleTTS2NoiseSource(uint64_t seed) noexcept : state(seed == 0 ? zeroSeedReplacement : seed) {}

  float nextGaussian() noexcept { return gaussianAdvancing(state); }

  // count values, as count successive nextGaussian() calls would give them. count >= 0.
  std::vector<float> nextGaussianArray(int64_t count) {
    std::vector<float> values(count > 0 ? static_cast<size_t>(count) : 0);
    uint64_t s = state;
    for (float& v : values) v = gaussianAdvancing(s);
    state = s;
    return values;
  }

 private:
  static uint64_t splitMix(uint64_t& s) noexcept {
    s += 0x9E3779B97F4A7C15ULL;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // [0, 1) from the top 53 bits; an exact 0 becomes the smallest normal double so ln stays finite.
  static double uniform(uint64_t& s) noexcept {
    const double u = static_cast<double>(splitMix(s) >> 11) * 0x1.0p-53;
    return u <= 0.0 ? 0x1.0p-1022 : u;
  }

  static float gaussianAdvancing(uint64_t& s) noexcept {
    const double u1 = uniform(s);
    const double u2 = uniform(s);
    return static_cast<float>(std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
  }
};

}  // namespace sonveil
