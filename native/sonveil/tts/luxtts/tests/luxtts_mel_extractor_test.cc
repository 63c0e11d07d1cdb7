#include "sonveil/tts/luxtts/luxtts_mel_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sonveil {
namespace {
namespace luxtts_mel_extractor_test {

std::vector<float> tone(std::size_t n, double hz) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * i / 24000.0));
  return out;
}

TEST(LuxTtsMelExtractor, FrameCounts) {
  LuxTtsMelExtractor mel;
  EXPECT_TRUE(mel.extract(std::vector<float>(127, 0.1f)).empty());
  EXPECT_EQ(mel.extract(std::vector<float>(128, 0.1f)).size(), 1u);
  const auto frames = mel.extract(tone(120000, 440));
  EXPECT_EQ(frames.size(), 469u);
  EXPECT_EQ(LuxTtsMelExtractor::frameCount(120000), 469);
  for (const auto& frame : frames) ASSERT_EQ(frame.size(), 100u);
  // Shorter than the reflection: the padding is clamped to the clip.
  EXPECT_EQ(mel.extract(tone(200, 440)).size(), 1u);
}

TEST(LuxTtsMelExtractor, SilenceSitsOnTheFloor) {
  LuxTtsMelExtractor mel;
  for (const auto& frame : mel.extract(std::vector<float>(2400, 0.0f))) {
    for (float v : frame) ASSERT_FLOAT_EQ(v, -16.118095f);
  }
}

TEST(LuxTtsMelExtractor, ToneLandsInItsBandAndRepeatsExactly) {
  LuxTtsMelExtractor mel;
  const std::vector<float> audio = tone(4800, 1000);
  const auto frames = mel.extract(audio);
  ASSERT_EQ(frames.size(), 19u);
  const auto& middle = frames[9];
  const auto band = std::max_element(middle.begin(), middle.end()) - middle.begin();
  // Band m is centred on the (m + 1)th of 102 HTK edge points: 1 kHz is band 23 or 24.
  const double melMax = 2595 * std::log10(1 + 12000.0 / 700);
  const double centre = 700 * (std::pow(10.0, melMax * (band + 1) / 101 / 2595) - 1);
  EXPECT_NEAR(centre, 1000, 60) << band;

  LuxTtsMelExtractor other;
  const auto again = other.extract(audio);
  ASSERT_EQ(again.size(), frames.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    EXPECT_EQ(std::memcmp(again[f].data(), frames[f].data(), frames[f].size() * sizeof(float)), 0) << f;
  }
}

TEST(LuxTtsMelExtractor, Tables) {
  const auto window = LuxTtsMelExtractor::periodicHannWindow(1024);
  EXPECT_EQ(window[0], 0.0f);
  EXPECT_NEAR(window[512], 1.0f, 1e-6);
  EXPECT_NEAR(window[256], 0.5f, 1e-6);
  const auto bank = LuxTtsMelExtractor::htkMelFilterbank(1024, 100, 24000);
  ASSERT_EQ(bank.size(), 100u * 513u);
  for (int m = 0; m < 100; ++m) {
    const auto row = bank.begin() + m * 513;
    const float peak = *std::max_element(row, row + 513);
    EXPECT_GT(peak, 0.0f) << m;
    EXPECT_LE(peak, 1.0f) << m;
  }
}

}  // namespace luxtts_mel_extractor_test
}  // namespace
}  // namespace sonveil
