#include <gtest/gtest.h>

#include <bit>

#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"

namespace sonveil {
namespace {
namespace styletts2_noise_source_test {

constexpr uint64_t kDrawAdvance = 0x3C6EF372FE94F82AULL;

TEST(StyleTTS2NoiseSourceTest, KnownValuesAndZeroSeedReplacement) {
  StyleTTS2NoiseSource source(42);
  EXPECT_EQ(std::bit_cast<uint32_t>(source.nextGaussian()), 0x3ED45626u);
  EXPECT_EQ(std::bit_cast<uint32_t>(source.nextGaussian()), 0xBF6452A8u);
  EXPECT_EQ(std::bit_cast<uint32_t>(source.nextGaussian()), 0x3FDD634Eu);

  StyleTTS2NoiseSource zero(0);
  StyleTTS2NoiseSource replacement(0xDEADBEEFCAFEBABEULL);
  EXPECT_EQ(zero.state, 0xDEADBEEFCAFEBABEULL);
  EXPECT_EQ(zero.nextGaussianArray(64), replacement.nextGaussianArray(64));
}

TEST(StyleTTS2NoiseSourceTest, ArrayDrawsEqualSingleDrawsAndAdvanceTheState) {
  StyleTTS2NoiseSource single(7);
  StyleTTS2NoiseSource batch(7);
  std::vector<float> singles;
  for (int i = 0; i < 3; ++i) singles.push_back(single.nextGaussian());
  EXPECT_EQ(batch.nextGaussianArray(3), singles);
  EXPECT_EQ(batch.state, single.state);
  EXPECT_EQ(batch.state, 7 + 3 * kDrawAdvance);

  const uint64_t before = batch.state;
  EXPECT_TRUE(batch.nextGaussianArray(0).empty());
  EXPECT_EQ(batch.state, before);

  StyleTTS2NoiseSource split(99);
  StyleTTS2NoiseSource whole(99);
  std::vector<float> pieces = split.nextGaussianArray(256);
  const std::vector<float> rest = split.nextGaussianArray(1024);
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  EXPECT_EQ(pieces, whole.nextGaussianArray(1280));

  StyleTTS2NoiseSource copy = whole;  // a copy carries the position
  EXPECT_EQ(copy.nextGaussian(), whole.nextGaussian());
}

TEST(StyleTTS2NoiseSourceTest, DrawsLookStandardNormal) {
  StyleTTS2NoiseSource source(1234);
  const auto values = source.nextGaussianArray(20000);
  double sum = 0, squares = 0;
  for (float v : values) {
    ASSERT_TRUE(std::isfinite(v));
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  const double mean = sum / values.size();
  EXPECT_NEAR(mean, 0.0, 0.03);
  EXPECT_NEAR(squares / values.size() - mean * mean, 1.0, 0.05);
}

TEST(StyleTTS2DiffusionScheduleTest, KarrasSigmas) {
  const auto two = StyleTTS2DiffusionSchedule::karrasSigmas(2, 0.0001, 3.0, 9.0);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_NEAR(two[0], 3.0, 1e-12);
  EXPECT_NEAR(two[1], 0.0001, 1e-15);
  EXPECT_EQ(two[2], 0.0);
  const auto sigmas = StyleTTS2DiffusionSchedule::karrasSigmas(
      StyleTTS2Constants::diffusionSteps, StyleTTS2Constants::sigmaMin, StyleTTS2Constants::sigmaMax,
      StyleTTS2Constants::rhoSchedule);
  ASSERT_EQ(sigmas.size(), 6u);
  EXPECT_NEAR(sigmas[0], 3.0, 1e-12);
  EXPECT_NEAR(sigmas[4], 0.0001, 1e-15);
  for (size_t i = 1; i < sigmas.size(); ++i) EXPECT_LT(sigmas[i], sigmas[i - 1]);
}

TEST(StyleTTS2ConstantsTest, ChunkLimitLeavesRoomForThePad) {
  EXPECT_EQ(StyleTTS2Constants::bucketTokenSizes(), (std::vector<int>{64, 128, 256}));
  EXPECT_EQ(StyleTTS2Constants::maxPhonemeChunkChars(), 255);
  EXPECT_EQ(std::bit_cast<uint32_t>(StyleTTS2Constants::melLogEpsilon), 0x3727C5ACu);
  EXPECT_EQ(std::bit_cast<uint32_t>(StyleTTS2Constants::defaultAlpha), 0x3E99999Au);
  EXPECT_EQ(std::bit_cast<uint32_t>(StyleTTS2Constants::defaultBeta), 0x3F333333u);
}

}  // namespace styletts2_noise_source_test
}  // namespace
}  // namespace sonveil
