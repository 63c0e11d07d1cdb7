#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonveil {

// Seeded standard-normal values for the duration-based synthesizers (Moravin, Varnel): SplitMix64
// mixing, 24-bit single-precision uniforms in (0, 1] and both values of each Box-Muller pair.
// next() hands out r·cos θ of a fresh pair, then r·sin θ of the same pair, and so on, so callers
// that take an even number of values per frame stay on pair boundaries. Seed 0 is replaced by
// the golden-ratio increment. A copy carries the stream position with it.
class PairedGaussianSource {
 public:
  static constexpr uint64_t increment = 0x9E3779B97F4A7C15ULL;
  // The float just below the nearest float to 2π; the phase of a pair is u2 times it.
  static constexpr float twoPi = std::bit_cast<float>(0x40C90FDAu);

  explicit PairedGaussianSource(uint64_t seed) noexcept : state_(seed == 0 ? increment : seed) {}

  float next() noexcept {
    if (hasSine_) {
      hasSine_ = false;
      return sine_;
    }
    const uint64_t s = state_;
    const float u1 = uniform(s + increment);
    const float u2 = uniform(s + 2 * increment);
    state_ = s + 2 * increment;
    const float r = std::sqrt(-2.0f * std::log(u1));
    const float theta = u2 * twoPi;
    sine_ = r * std::sin(theta);
    hasSine_ = true;
    return r * std::cos(theta);
  }

  uint64_t state() const noexcept { return state_; }

  void fill(float* out, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) out[i] = next();
  }

  // The first `count` values of a fresh source.
  static std::vector<float> samples(uint64_t seed, std::size_t count) {
    PairedGaussianSource source(seed);
    std::vector<float> out(count);
    source.fill(out.data(), count);
    return out;
  }

 private:
  static float uniform(uint64_t x) noexcept {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return (static_cast<float>(x >> 40) + 1.0f) * 0x1.0p-24f;
  }

  uint64_t state_;
  float sine_ = 0.0f;
  bool hasSine_ = false;
};

}  // namespace sonveil
