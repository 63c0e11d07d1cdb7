#include "sonveil/tts/pocket/seeded_rng.h"

#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace sonveil {
namespace {

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

SeededRNG::SeededRNG(uint64_t seed) {
  constexpr uint64_t g = 0x9E3779B97F4A7C15ull;
  for (uint64_t k = 1; k <= 4; ++k) {
    uint64_t z = seed + k * g;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s[k - 1] = z ^ (z >> 31);
  }
}

uint64_t SeededRNG::next() {
  const uint64_t result = rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

uint32_t SeededRNG::bounded(uint32_t n) {
  uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(next())) * n;
  uint32_t l = static_cast<uint32_t>(m);
  if (l < n) {
    const uint32_t t = static_cast<uint32_t>((uint64_t{1} << 32) - n) % n;
    while (l < t) {
      m = static_cast<uint64_t>(static_cast<uint32_t>(next())) * n;
      l = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

float SeededRNG::uniformClosed(float lo, float hi) {
  constexpr uint32_t grid = (1u << 24) + 1;
  const uint32_t r = bounded(grid);
  if (r == (1u << 24)) return hi;
  return (hi - lo) * (static_cast<float>(r) * 5.9604645e-8f) + lo;
}

void SeededRNG::flowNoise(float temperature, float* out) {
  const float epsilon = std::numeric_limits<float>::denorm_min();
  const float scale = sqrtf(temperature);
  // 2 pi rounded toward zero (one unit in the last place below the nearest single).
  const float twoPi = std::bit_cast<float>(0x40C90FDAu);
  for (int i = 0; i < noiseValues; ++i) {
    const float u1 = uniformClosed(epsilon, 1.0f);
    const float u2 = uniformClosed(0.0f, 1.0f);
    const float radius = sqrtf(logf(u1) * -2.0f);
    const float angle = u2 * twoPi;
    out[i] = scale * (radius * cosf(angle));
  }
}

std::array<float, SeededRNG::noiseValues> SeededRNG::flowNoise(float temperature) {
  std::array<float, noiseValues> out;
  flowNoise(temperature, out.data());
  return out;
}

uint64_t SeededRNG::randomSeed() {
  uint64_t seed = 0;
  auto* p = reinterpret_cast<unsigned char*>(&seed);
  size_t got = 0;
  while (got < sizeof seed) {
    const ssize_t n = getrandom(p + got, sizeof seed - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("getrandom failed: ") + std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  return seed;
}

}  // namespace sonveil
