#include "sonveil/runtime/audio_mel_spectrogram.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <random>

namespace sonveil {
namespace {
namespace audio_mel_spectrogram_test {

using Mode = AudioMelSpectrogram::LogFloorMode;
using Padding = AudioMelSpectrogram::PaddingMode;
constexpr float kFloor = 5.9604645e-8f;  // 2^-24

AudioMelSpectrogram common(int padTo = 0, float preemph = 0.97f) {
  return AudioMelSpectrogram(16000, 128, 512, 160, 400, preemph, padTo, kFloor, Mode::additive, false);
}

std::vector<float> noise(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  std::vector<float> v(n);
  for (auto& x : v) x = dist(rng);
  return v;
}

TEST(AudioMelSpectrogramTest, WindowsAndMelScale) {
  const auto symmetric = AudioMelSpectrogram(16000, 4, 8, 2, 4, 0, 0, kFloor, Mode::additive, false);
  const auto periodic = AudioMelSpectrogram(16000, 4, 8, 2, 4, 0, 0, kFloor, Mode::additive, true);
  const float sym[] = {0, 0.75f, 0.75f, 0}, per[] = {0, 0.5f, 1, 0.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(symmetric.getHannWindow()[i], sym[i], 1e-6f);
    EXPECT_NEAR(periodic.getHannWindow()[i], per[i], 1e-6f);
  }
  EXPECT_FLOAT_EQ(AudioMelSpectrogram::hzToMel(500), 7.5f);
  EXPECT_EQ(AudioMelSpectrogram::hzToMel(1000), 15.000001f);
  EXPECT_NEAR(AudioMelSpectrogram::hzToMel(8000), 15.000001f + std::log(8.0f) / 0.068751775f, 1e-5f);
  EXPECT_NEAR(AudioMelSpectrogram::melToHz(AudioMelSpectrogram::hzToMel(4321.0f)), 4321.0f, 0.01f);

  // Filterbank: Slaney area normalization, bands span 0 Hz to Nyquist.
  const auto mel = common();
  const auto& fb = mel.getFilterbank();
  ASSERT_EQ(fb.size(), 128u);
  ASSERT_EQ(fb[0].size(), 257u);
  EXPECT_EQ(fb[0][0], 0.0f);
  EXPECT_GT(fb[127][255], 0.0f);
  EXPECT_EQ(mel.fMax(), 8000.0f);
}

TEST(AudioMelSpectrogramTest, FrameCountsAndPadding) {
  auto mel = common();
  struct Case {
    std::size_t samples;
    Padding mode;
    int frames;  // 0: the empty result
  } cases[] = {
      {16000, Padding::center, 101}, {16100, Padding::center, 102}, {160, Padding::center, 2},
      {1, Padding::center, 1},       {0, Padding::center, 0},       {352, Padding::prePadded, 0},
      {353, Padding::prePadded, 1},  {512, Padding::prePadded, 1},  {672, Padding::prePadded, 2},
  };
  for (const auto& c : cases) {
    const auto audio = noise(c.samples);
    const auto r = mel.computeFlatTransposed(audio, 0, c.mode);
    EXPECT_EQ(r.melLength, c.frames) << c.samples;
    if (c.frames == 0) {
      EXPECT_EQ(r.numFrames, 1);
      EXPECT_EQ(r.mel, std::vector<float>(128, 0.0f));
    } else {
      EXPECT_EQ(r.numFrames, c.frames);
      EXPECT_EQ(r.mel.size(), 128u * c.frames);
    }
  }

  // padTo 8: 101 frames round to 104, the extra frames hold 0.0 rather than log(floor).
  auto padded = common(8);
  const auto r = padded.computeFlat(noise(16000));
  EXPECT_EQ(r.melLength, 101);
  EXPECT_EQ(r.numFrames, 104);
  for (int m = 0; m < 128; ++m) {
    for (int t = 101; t < 104; ++t) ASSERT_EQ(r.mel[m * 104 + t], 0.0f);
    ASSERT_NE(r.mel[m * 104 + 100], 0.0f);
  }
  // Mel-major and frame-major forms hold the same values.
  const auto flat = common().computeFlat(noise(4000));
  const auto transposed = common().computeFlatTransposed(noise(4000));
  ASSERT_EQ(flat.melLength, transposed.melLength);
  for (int m = 0; m < 128; ++m) {
    for (int t = 0; t < flat.melLength; ++t) {
      ASSERT_EQ(flat.mel[m * flat.numFrames + t], transposed.mel[t * 128 + m]);
    }
  }
}

TEST(AudioMelSpectrogramTest, ExpectedFrameCountAndFloors) {
  auto mel = common();
  const auto audio = noise(16000);
  const auto five = mel.computeFlatTransposed(audio, 0, Padding::center, 5);
  const auto full = mel.computeFlatTransposed(audio, 0, Padding::center);
  EXPECT_EQ(five.melLength, 5);
  EXPECT_TRUE(std::equal(five.mel.begin(), five.mel.end(), full.mel.begin()));

  const auto many = mel.computeFlatTransposed(audio, 0, Padding::center, 200);
  ASSERT_EQ(many.melLength, 200);
  const float logFloor = std::log(kFloor);
  EXPECT_NEAR(logFloor, -24 * std::log(2.0), 1e-5);
  EXPECT_GT(many.mel[101 * 128], logFloor + 1);  // still holds the last 40 samples
  for (int t = 102; t < 200; ++t) {
    for (int m = 0; m < 128; ++m) ASSERT_EQ(many.mel[t * 128 + m], logFloor);
  }

  // Silence gives log(floor) in either mode.
  AudioMelSpectrogram clamped(16000, 40, 512, 160, 400, 0, 0, 1e-10f, Mode::clamped, true);
  const auto silent = clamped.computeFlatTransposed(std::vector<float>(1600, 0.0f));
  for (float v : silent.mel) ASSERT_EQ(v, std::log(1e-10f));
}

TEST(AudioMelSpectrogramTest, PreEmphasisCarriesAcrossChunks) {
  // Chunk after chunk, the emphasized signal must be the joined buffer's: the chunk's first
  // sample uses the previous chunk's last one. Compared bit for bit against a filter-free
  // object fed with the joined buffer emphasized by hand.
  AudioMelSpectrogram emphasized(16000, 8, 16, 4, 12, 0.97f, 0, kFloor, Mode::additive, false);
  AudioMelSpectrogram plain(16000, 8, 16, 4, 12, 0.0f, 0, kFloor, Mode::additive, false);
  const auto joined = noise(64, 7);
  std::vector<float> byHand(joined.size());
  byHand[0] = joined[0];  // first chunk: previous sample 0 keeps the sample as it is
  for (std::size_t k = 1; k < joined.size(); ++k) byHand[k] = joined[k - 1] * -0.97f + joined[k];

  for (bool transposed : {false, true}) {
    for (std::size_t split : {std::size_t{0}, std::size_t{32}, std::size_t{45}}) {
      const std::span<const float> chunk(joined.data() + split, joined.size() - split);
      const std::span<const float> expectedInput(byHand.data() + split, byHand.size() - split);
      const float last = split == 0 ? 0.0f : joined[split - 1];
      const auto got = transposed ? emphasized.computeFlatTransposed(chunk, last)
                                  : emphasized.computeFlat(chunk, last);
      const auto want = transposed ? plain.computeFlatTransposed(expectedInput)
                                   : plain.computeFlat(expectedInput);
      ASSERT_EQ(got.mel, want.mel) << split;
      if (split != 0) {
        const auto dropped = emphasized.computeFlatTransposed(chunk, 0.0f);
        EXPECT_NE(dropped.mel, plain.computeFlatTransposed(expectedInput).mel);
      }
    }
  }
}

// Straight from the definitions, in double precision, with the object's window and weights.
std::vector<double> referenceFrame(const AudioMelSpectrogram& mel, const std::vector<double>& padded,
                                   int t) {
  const int nFFT = mel.nFFT(), win = mel.winLength(), offset = (nFFT - win) / 2;
  std::vector<double> frame(nFFT, 0.0);
  const int start = t * mel.hopLength() + offset;
  for (int i = 0; i < win && start + i < static_cast<int>(padded.size()); ++i) {
    frame[offset + i] = padded[start + i] * mel.getHannWindow()[i];
  }
  const int bins = nFFT / 2 + 1;
  std::vector<double> power(bins);
  for (int k = 0; k < bins; ++k) {
    std::complex<double> sum = 0;
    for (int n = 0; n < nFFT; ++n) sum += frame[n] * std::polar(1.0, -2 * M_PI * k * n / nFFT);
    power[k] = std::norm(sum);
  }
  std::vector<double> out;
  for (const auto& band : mel.getFilterbank()) {
    double e = 0;
    for (int k = 0; k < bins; ++k) e += band[k] * power[k];
    out.push_back(std::log(e + mel.logFloor()));
  }
  return out;
}

TEST(AudioMelSpectrogramTest, MatchesNaiveDftReference) {
  for (int nFFT : {16, 24}) {  // 24 is not a power of two
    AudioMelSpectrogram mel(8000, 6, nFFT, 5, 12, 0.97f, 0, 1e-6f, Mode::additive, false);
    const auto audio = noise(61, 3);
    const float last = 0.3f;
    const auto r = mel.computeFlatTransposed(audio, last);
    std::vector<double> padded(nFFT / 2, 0.0);
    for (std::size_t k = 0; k < audio.size(); ++k) {
      const float previous = k == 0 ? last : audio[k - 1];
      padded.push_back(audio[k] - 0.97f * previous);
    }
    padded.insert(padded.end(), nFFT / 2, 0.0);
    ASSERT_EQ(r.melLength, (61 + 2 * (nFFT / 2) - 12) / 5 + 1);
    for (int t = 0; t < r.melLength; ++t) {
      const auto ref = referenceFrame(mel, padded, t);
      for (int m = 0; m < 6; ++m) ASSERT_NEAR(r.mel[t * 6 + m], ref[m], 1e-4) << nFFT << " " << t << " " << m;
    }

    // The nested form: no padding, no pre-emphasis, window at the frame start.
    const auto nested = mel.compute(audio);
    ASSERT_EQ(nested.melLength, (61 - 12) / 5 + 1);
    for (int t = 0; t < nested.melLength; ++t) {
      std::vector<double> frame(nFFT, 0.0);
      std::vector<double> shifted(audio.begin() + t * 5, audio.begin() + t * 5 + 12);
      // referenceFrame centres the window; a circular shift leaves the power spectrum as is.
      std::vector<double> centred((nFFT - 12) / 2, 0.0);
      centred.insert(centred.end(), shifted.begin(), shifted.end());
      const auto ref = referenceFrame(mel, centred, 0);
      for (int m = 0; m < 6; ++m) ASSERT_NEAR(nested.mel[0][m][t], ref[m], 1e-4);
    }
  }
  EXPECT_TRUE(AudioMelSpectrogram(16000, 8, 16, 4, 16, 0, 0, kFloor, Mode::additive, false)
                  .compute(std::vector<float>(3, 0.1f)).mel.empty());
}

TEST(AudioMelSpectrogramTest, RejectsInvalidConfigurations) {
  EXPECT_THROW(AudioMelSpectrogram(16000, 8, 512, 0, 400, 0, 0, kFloor, Mode::additive, false), std::invalid_argument);
  EXPECT_THROW(AudioMelSpectrogram(16000, 8, 256, 160, 400, 0, 0, kFloor, Mode::additive, false), std::invalid_argument);
  EXPECT_THROW(AudioMelSpectrogram(16000, 8, -2, 160, 400, 0, 0, kFloor, Mode::additive, false), std::invalid_argument);
}

}  // namespace audio_mel_spectrogram_test
}  // namespace
}  // namespace sonveil
