#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonveil {

// Reproducible standard normal samples for the synthesis engines' noise inputs: SplitMix64-mixed
// counters through Box-Muller, all in single precision, so one seed gives the same samples bit
// for bit on every run. Seed 0 stands for 0x9E3779B97F4A7C15.
struct SeededGaussianSource {
  static constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;
  static constexpr std::uint64_t step = 0x3C6EF372FE94F82AULL;

  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x;
  }
  // In (0, 1]: never 0, so the logarithm below stays finite.
  static float uniform(std::uint64_t x) {
    return (static_cast<float>(x >> 40) + 1.0f) * 5.9604644775390625e-8f;  // 2^-24
  }

  static void fill(std::uint64_t seed, float* out, std::size_t count) {
    std::uint64_t s = seed == 0 ? golden : seed;
    constexpr float twoPi = 6.283185f;
    for (std::size_t i = 0; i < count; i += 2) {
      const float u1 = uniform(mix(s + golden));
      const float u2 = uniform(mix(s + step));
      s += step;
      const float r = std::sqrt(-2.0f * std::log(u1));
      const float theta = u2 * twoPi;
      out[i] = r * std::cos(theta);
      if (i + 1 < count) out[i + 1] = r * std::sin(theta);
    }
  }

  static std::vector<float> samples(std::uint64_t seed, std::size_t count) {
    std::vector<float> out(count);
    fill(seed, out.data(), count);
    return out;
  }
};

}  // namespace sonveil
