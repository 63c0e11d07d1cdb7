#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sonveil/tts/styletts2/styletts2_mel_extractor.h"
#include "sonveil/tts/styletts2/styletts2_mel_extractor_internal.h"

namespace sonveil {
namespace {
namespace styletts2_mel_extractor_test {

const StyleTTS2MelExtractor& extractor() {
  static const auto instance = StyleTTS2MelExtractor::makeDefault();
  return *instance;
}

TEST(StyleTTS2MelExtractorTest, FrameCounts) {
  struct Case {
    size_t samples;
    int frames;
  };
  for (const Case& c : std::vector<Case>{{24000, 81}, {299, 1}, {300, 2}, {1, 1}, {0, 1}}) {
    const auto result = extractor().compute(std::vector<float>(c.samples, 0.25f));
    EXPECT_EQ(result.frames, c.frames) << c.samples;
    EXPECT_EQ(result.mel.size(), static_cast<size_t>(80 * c.frames)) << c.samples;
  }
}

TEST(StyleTTS2MelExtractorTest, EmptyAudioGivesTheFloorInEveryBand) {
  const auto result = extractor().compute({});
  ASSERT_EQ(result.frames, 1);
  const float floor = (std::log(1e-5f) + 4.0f) / 4.0f;
  for (float v : result.mel) EXPECT_NEAR(v, floor, 1e-6f);
}

TEST(StyleTTS2MelExtractorTest, WindowAndFilterbankLayout) {
  const auto& window = extractor().window();
  ASSERT_EQ(window.size(), 2048u);
  for (size_t i = 0; i < window.size(); ++i) {
    if (i < 424 || i > 1623) {
      EXPECT_EQ(window[i], 0.0f) << i;
    }
  }
  EXPECT_EQ(window[424], 0.0f);  // i = 0 of the periodic window
  EXPECT_GT(window[425], 0.0f);
  EXPECT_NEAR(window[1024], 1.0f, 1e-6f);

  const auto& bank = extractor().melFilterbankFlat();
  ASSERT_EQ(bank.size(), 80u * 1025u);
  for (int m = 0; m < 80; ++m) EXPECT_EQ(bank[static_cast<size_t>(m) * 1025], 0.0f) << m;
  // Laid out for 16 kHz: the last band ends at bin 1024 (8000 Hz) and rises towards it.
  EXPECT_GT(bank[79 * 1025 + 1000], 0.0f);
}

TEST(StyleTTS2MelExtractorTest, ReflectPadding) {
  using V = std::vector<float>;
  EXPECT_EQ(StyleTTS2MelExtractorSteps::reflectPad({1, 2, 3, 4}, 2), (V{3, 2, 1, 2, 3, 4, 3, 2}));
  EXPECT_EQ(StyleTTS2MelExtractorSteps::reflectPad({1, 2}, 3), (V{2, 2, 2, 1, 2, 1, 1, 1}));
  EXPECT_EQ(StyleTTS2MelExtractorSteps::reflectPad({5}, 2), (V{5, 5, 5, 5, 5}));
  EXPECT_EQ(StyleTTS2MelExtractorSteps::reflectPad({}, 2), (V{0, 0, 0, 0}));
  EXPECT_EQ(StyleTTS2MelExtractorSteps::reflectPad({1, 2}, 0), (V{1, 2}));
}

// A direct DFT and filterbank in double precision, written from the definitions.
std::vector<double> referenceMel(const std::vector<float>& audio, int& frames) {
  const int n = 2048, hop = 300, bins = 1025, mels = 80;
  std::vector<double> padded;
  const int len = static_cast<int>(audio.size());
  for (int j = 0; j < 1024; ++j) padded.push_back(audio[static_cast<size_t>(std::min(len - 1, 1024 - j))]);
  padded.insert(padded.end(), audio.begin(), audio.end());
  for (int k = 0; k < 1024; ++k) padded.push_back(audio[static_cast<size_t>(std::max(len - 2 - k, 0))]);
  frames = (static_cast<int>(padded.size()) - n) / hop + 1;

  auto mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
  auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
  std::vector<double> edges;
  for (int i = 0; i < mels + 2; ++i) edges.push_back(hz(mel(8000.0) * i / (mels + 1)));
  std::vector<double> out(static_cast<size_t>(mels * frames));
  const double pi = std::acos(-1.0);
  for (int t = 0; t < frames; ++t) {
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < 1200; ++i) x[424 + i] = padded[t * hop + 424 + i] * 0.5 * (1 - std::cos(2 * pi * i / 1200));
    std::vector<double> power(bins);
    for (int k = 0; k < bins; ++k) {
      double re = 0, im = 0;
      for (int j = 424; j < 1624; ++j) {
        re += x[j] * std::cos(2 * pi * j * k / n);
        im -= x[j] * std::sin(2 * pi * j * k / n);
      }
      power[k] = re * re + im * im;
    }
    for (int m = 0; m < mels; ++m) {
      double e = 0;
      for (int k = 0; k < bins; ++k) {
        const double f = k * 16000.0 / n;
        double w = 0;
        if (f >= edges[m] && f <= edges[m + 1]) w = (f - edges[m]) / (edges[m + 1] - edges[m]);
        else if (f > edges[m + 1] && f <= edges[m + 2]) w = (edges[m + 2] - f) / (edges[m + 2] - edges[m + 1]);
        e += std::max(w, 0.0) * power[k];
      }
      out[static_cast<size_t>(m * frames + t)] = (std::log(e + 1e-5) + 4.0) / 4.0;
    }
  }
  return out;
}

TEST(StyleTTS2MelExtractorTest, MatchesADirectTransform) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  std::vector<float> audio(700);
  for (float& v : audio) v = dist(rng);
  int frames = 0;
  const auto expected = referenceMel(audio, frames);
  const auto result = extractor().compute(audio);
  ASSERT_EQ(result.frames, frames);
  ASSERT_EQ(result.mel.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(result.mel[i], expected[i], 1e-4) << i;
  // The same input gives the same output on every call.
  EXPECT_EQ(extractor().compute(audio).mel, result.mel);
}

}  // namespace styletts2_mel_extractor_test
}  // namespace
}  // namespace sonveil
