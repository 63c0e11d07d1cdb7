#include "sonveil/tts/pocket/seeded_rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sonveil {
namespace {
namespace seeded_rng_test {

constexpr uint32_t kGrid = (1u << 24) + 1;

TEST(SeededRNGTest, SeedingIsSplitMix64AndOutputIsXoshiro256StarStar) {
  // Published SplitMix64 outputs for seed 0.
  SeededRNG zero(0);
  EXPECT_EQ(zero.s[0], 0xE220A8397B1DCDAFull);
  EXPECT_EQ(zero.s[1], 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(zero.s[2], 0x06C45D188009454Full);
  EXPECT_EQ(zero.s[3], 0xF88BB8A8724C81ECull);

  // The reference xoshiro256** sequence from the state {1, 2, 3, 4}.
  SeededRNG rng(0);
  rng.s = {1, 2, 3, 4};
  const uint64_t expected[] = {11520ull,
                               0ull,
                               1509978240ull,
                               1215971899390074240ull,
                               1216172134540287360ull,
                               607988272756665600ull,
                               16172922978634559625ull,
                               8476171486693032832ull,
                               10595114339597558777ull,
                               2904607092377533576ull};
  for (uint64_t value : expected) EXPECT_EQ(rng.next(), value);
}

TEST(SeededRNGTest, CopiesAndEqualSeedsGiveTheSameNoise) {
  SeededRNG a(42), b(42);
  a.flowNoise(0.7f);  // move on a little
  b.flowNoise(0.7f);
  SeededRNG copy = a;
  const auto fromOriginal = a.flowNoise(0.7f);
  const auto fromCopy = copy.flowNoise(0.7f);
  const auto fromTwin = b.flowNoise(0.7f);
  EXPECT_EQ(fromOriginal, fromCopy);
  EXPECT_EQ(fromOriginal, fromTwin);
  EXPECT_NE(fromOriginal, SeededRNG(43).flowNoise(0.7f));
}

TEST(SeededRNGTest, RejectedBoundedDrawConsumesAnotherOutput) {
  // Find a state whose next output is rejected for the noise grid.
  const uint32_t threshold = static_cast<uint32_t>((uint64_t{1} << 32) - kGrid) % kGrid;
  ASSERT_EQ(threshold, 16776961u);
  for (uint64_t seed = 0; seed < 100000; ++seed) {
    SeededRNG probe(seed);
    const uint32_t low = static_cast<uint32_t>(probe.next());
    if (static_cast<uint32_t>(static_cast<uint64_t>(low) * kGrid) >= threshold) continue;

    SeededRNG rng(seed), twin(seed);
    const uint32_t drawn = rng.bounded(kGrid);
    twin.next();  // rejected
    const uint64_t accepted = twin.next();
    EXPECT_EQ(drawn, static_cast<uint32_t>((static_cast<uint32_t>(accepted) * static_cast<uint64_t>(kGrid)) >> 32));
    EXPECT_EQ(rng.s, twin.s) << "the draw after the rejection starts from the third output";
    return;
  }
  FAIL() << "no rejected draw found";
}

TEST(SeededRNGTest, ZeroUniformIsRaisedToTheSmallestSubnormal) {
  // A state whose next output has the low 32 bits 1, so the grid point is 0.
  SeededRNG rng(0);
  rng.s = {0, 0x7D6C16C16C16C16Cull, 0, 0};
  SeededRNG noiseRng = rng;
  EXPECT_EQ(rng.uniformClosed(std::numeric_limits<float>::denorm_min(), 1.0f),
            std::numeric_limits<float>::denorm_min());
  const auto noise = noiseRng.flowNoise(1.0f);
  EXPECT_TRUE(std::isfinite(noise[0]));
  EXPECT_LE(std::fabs(noise[0]), 14.38f);
  EXPECT_NEAR(std::sqrt(-2.0f * std::log(std::numeric_limits<float>::denorm_min())), 14.37f, 0.01f);
}

TEST(SeededRNGTest, ZeroTemperatureGivesZerosAndStillAdvances) {
  SeededRNG cold(7), warm(7);
  const auto zeros = cold.flowNoise(0.0f);
  warm.flowNoise(0.7f);
  for (float v : zeros) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(cold.s, warm.s);
  EXPECT_NE(cold.s, SeededRNG(7).s);
}

TEST(SeededRNGTest, NoiseIsRoughlyStandardNormalScaledBySqrtTemperature) {
  SeededRNG rng(1);
  double sum = 0, squares = 0;
  const int frames = 2000;
  for (int f = 0; f < frames; ++f)
    for (float v : rng.flowNoise(0.25f)) {
      sum += v;
      squares += static_cast<double>(v) * v;
    }
  const double n = frames * 32.0;
  EXPECT_NEAR(sum / n, 0.0, 0.02);
  EXPECT_NEAR(squares / n, 0.25, 0.02);
}

TEST(SeededRNGTest, RandomSeedsDiffer) { EXPECT_NE(SeededRNG::randomSeed(), SeededRNG::randomSeed()); }

}  // namespace seeded_rng_test
}  // namespace
}  // namespace sonveil
