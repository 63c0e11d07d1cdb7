#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sonveil/asr/cohere/cohere_mel_spectrogram.h"

namespace sonveil {
namespace {
namespace cohere_mel_test {

using Matrix = CohereMelSpectrogram::Matrix;

CohereMelSpectrogram::Config cohereConfig(float preemph = 0.97f) {
  return {16000, 400, 160, 128, 0.0f, 8000.0f, preemph, 2.0f, 5.9604645e-8f, 1e-5f};
}

std::vector<float> signal(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double n = static_cast<double>(i);
    samples[i] = static_cast<float>(0.4 * std::sin(0.03 * n) + 0.2 * std::sin(0.71 * n + 0.002 * n * n));
  }
  return samples;
}

// Unnormalized DFT by radix-2 decimation in time, in double: fast enough for a 35 s reference.
void fftInPlace(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    for (std::size_t start = 0; start < n; start += length) {
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI * static_cast<double>(k) / static_cast<double>(length));
        const std::complex<double> odd = w * x[start + k + length / 2];
        x[start + k + length / 2] = x[start + k] - odd;
        x[start + k] += odd;
      }
    }
  }
}

// The front end in double precision straight from its definition: DFT, Slaney filters,
// logarithm and normalization. `filters`, when given, replaces the Slaney weights.
Matrix referenceMel(const CohereMelSpectrogram::Config& c, const std::vector<float>& audio,
                    const Matrix* filters = nullptr) {
  const int64_t nFFT = 512;
  const int64_t half = nFFT / 2;
  const auto n = static_cast<int64_t>(audio.size());
  std::vector<double> padded(static_cast<std::size_t>(n + nFFT), 0.0);
  for (int64_t i = 0; i < n; ++i) {
    const double x = audio[static_cast<std::size_t>(i)];
    padded[static_cast<std::size_t>(half + i)] =
        c.preemph != 0 && n >= 2 && i > 0 ? x - static_cast<double>(c.preemph) * audio[static_cast<std::size_t>(i - 1)] : x;
  }
  std::vector<double> window(static_cast<std::size_t>(nFFT), 0.0);
  for (int64_t i = 0; i < c.winLength; ++i) {
    window[static_cast<std::size_t>((nFFT - c.winLength) / 2 + i)] =
        0.5 * (1 - std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(c.winLength - 1)));
  }
  auto toMel = [](double hz) { return hz < 1000 ? hz * 3 / 200 : 15 + std::log(hz / 1000) / (std::log(6.4) / 27); };
  auto toHz = [](double mel) { return mel >= 15 ? 1000 * std::exp((mel - 15) * std::log(6.4) / 27) : mel * 200 / 3; };
  const int64_t bins = half + 1;
  std::vector<double> edges;
  for (int64_t i = 0; i < c.nMels + 2; ++i) {
    edges.push_back(toHz(toMel(c.fMin) + static_cast<double>(i) * (toMel(c.fMax) - toMel(c.fMin)) / static_cast<double>(c.nMels + 1)));
  }
  const int64_t frames = n / c.hopLength + 1;
  const int64_t valid = n / c.hopLength;
  Matrix mel(static_cast<std::size_t>(c.nMels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
  std::vector<std::vector<double>> logs(static_cast<std::size_t>(c.nMels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int64_t t = 0; t < frames; ++t) {
    std::vector<std::complex<double>> spectrum(static_cast<std::size_t>(nFFT));
    for (int64_t j = 0; j < nFFT; ++j) {
      spectrum[static_cast<std::size_t>(j)] =
          padded[static_cast<std::size_t>(t * c.hopLength + j)] * window[static_cast<std::size_t>(j)];
    }
    fftInPlace(spectrum);
    std::vector<double> power(static_cast<std::size_t>(bins));
    for (int64_t k = 0; k < bins; ++k) power[static_cast<std::size_t>(k)] = std::norm(spectrum[static_cast<std::size_t>(k)]);
    for (int64_t m = 0; m < c.nMels; ++m) {
      const double left = edges[static_cast<std::size_t>(m)];
      const double centre = edges[static_cast<std::size_t>(m + 1)];
      const double right = edges[static_cast<std::size_t>(m + 2)];
      double energy = 0;
      for (int64_t k = 0; k < bins; ++k) {
        double weight = 0;
        const double f = 16000.0 * static_cast<double>(k) / nFFT;
        if (filters) {
          weight = (*filters)[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
        } else if (f >= left && f <= right) {
          weight = (f <= centre ? (f - left) / (centre - left) : (right - f) / (right - centre)) * 2 / (right - left);
        }
        energy += weight * power[static_cast<std::size_t>(k)];
      }
      logs[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)] = std::log(c.logZeroGuard + energy);
    }
  }
  for (int64_t m = 0; m < c.nMels; ++m) {
    auto& row = logs[static_cast<std::size_t>(m)];
    double mean = 0;
    double deviation = 0;
    if (valid > 1) {
      for (int64_t t = 0; t < valid; ++t) mean += row[static_cast<std::size_t>(t)];
      mean /= static_cast<double>(valid);
      for (int64_t t = 0; t < valid; ++t) deviation += std::pow(row[static_cast<std::size_t>(t)] - mean, 2);
      deviation = std::sqrt(deviation / static_cast<double>(valid - 1));
    }
    for (int64_t t = 0; t < valid; ++t) {
      const double value = valid > 1 ? (row[static_cast<std::size_t>(t)] - mean) / (c.cmvnEpsilon + deviation)
                                     : row[static_cast<std::size_t>(t)];
      mel[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)] = static_cast<float>(value);
    }
  }
  return mel;
}

void expectNear(const Matrix& actual, const Matrix& expected, float tolerance, int64_t onlyFrame = -1) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t m = 0; m < actual.size(); ++m) {
    ASSERT_EQ(actual[m].size(), expected[m].size());
    for (std::size_t t = 0; t < actual[m].size(); ++t) {
      if (onlyFrame >= 0 && static_cast<int64_t>(t) != onlyFrame) continue;
      ASSERT_NEAR(actual[m][t], expected[m][t], tolerance) << "bin " << m << ", frame " << t;
    }
  }
}

TEST(CohereMelSpectrogram, Construction) {
  struct Case {
    int64_t winLength;
    int64_t nFFT;
  };
  for (const Case& c : std::vector<Case>{{2, 2}, {3, 4}, {256, 256}, {257, 512}, {400, 512}, {512, 512}}) {
    auto config = cohereConfig();
    config.winLength = c.winLength;
    const CohereMelSpectrogram mel(config);
    EXPECT_EQ(mel.nFFT(), c.nFFT) << c.winLength;
    ASSERT_EQ(mel.paddedWindow().size(), static_cast<std::size_t>(c.nFFT));
  }
  const CohereMelSpectrogram standard(cohereConfig());
  // The symmetric window sits centred in the transform: 56 zeros, then w(0) = 0.
  EXPECT_EQ(standard.paddedWindow()[55], 0.0f);
  EXPECT_FLOAT_EQ(standard.paddedWindow()[56 + 200], 0.5f * (1 - std::cos(6.283185f * 200 / 399)));
  EXPECT_EQ(standard.paddedWindow()[56 + 400], 0.0f);

  struct Refusal {
    int64_t winLength;
    int64_t hopLength;
    const char* message;
  };
  for (const Refusal& r : std::vector<Refusal>{{1, 160, "vDSP.FFT setup failed for n=2"},
                                               {0, 160, "vDSP.FFT setup failed for n=2"},
                                               {400, 0, "hopLength must be positive, got 0"},
                                               {400, -160, "hopLength must be positive, got -160"}}) {
    auto config = cohereConfig();
    config.winLength = r.winLength;
    config.hopLength = r.hopLength;
    try {
      CohereMelSpectrogram mel(config);
      ADD_FAILURE() << "built with " << r.winLength << "/" << r.hopLength;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), r.message);
    }
  }
}

TEST(CohereMelSpectrogram, MatchesTheDefinition) {
  const auto config = cohereConfig();
  const CohereMelSpectrogram mel(config);
  // One frame of unnormalized values (one valid frame), then a whole normalized matrix.
  const auto one = signal(200);
  const auto output = mel.compute(one);
  expectNear(output.mel, referenceMel(config, one), 1e-4f, 0);
  const auto many = signal(1700);
  expectNear(mel.compute(many).mel, referenceMel(config, many), 2e-3f);

  // Without pre-emphasis, and a single sample (never pre-emphasized).
  const auto plainConfig = cohereConfig(0.0f);
  expectNear(CohereMelSpectrogram(plainConfig).compute(one).mel, referenceMel(plainConfig, one), 1e-4f, 0);
  const std::vector<float> single{0.5f};
  expectNear(mel.compute(single).mel, CohereMelSpectrogram(plainConfig).compute(single).mel, 0.0f);
}

TEST(CohereMelSpectrogram, FramesAndNormalization) {
  const CohereMelSpectrogram mel(cohereConfig());
  struct Case {
    std::size_t samples;
    std::size_t frames;
    int64_t valid;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 0}, {159, 1, 0}, {160, 2, 1}, {319, 2, 1}, {560000, 3501, 3500}}) {
    SCOPED_TRACE(c.samples);
    const auto output = mel.compute(signal(c.samples));
    ASSERT_EQ(output.mel.size(), 128u);
    EXPECT_EQ(output.mel[0].size(), c.frames);
    EXPECT_EQ(output.validFrames, c.valid);
    EXPECT_EQ(mel.validFrameCount(static_cast<int64_t>(c.samples)), c.valid);
    for (const auto& row : output.mel) {
      for (std::size_t t = static_cast<std::size_t>(c.valid); t < row.size(); ++t) ASSERT_EQ(row[t], 0.0f);
    }
    if (c.valid == 1) {
      EXPECT_NE(output.mel[10][0], 0.0f) << "one valid frame keeps its log value";
    }
  }
  EXPECT_EQ(mel.validFrameCount(-5), 0);

}

TEST(CohereMelSpectrogram, SilenceNormalizesToZero) {
  // Digital silence gives one value per row; rounding in the row statistics would be blown up
  // by the tiny divisor, so every value must come out exactly 0 however long the window.
  const CohereMelSpectrogram mel(cohereConfig());
  for (const std::size_t samples : {std::size_t{320}, std::size_t{1600}, std::size_t{160000}, std::size_t{560000}}) {
    SCOPED_TRACE(samples);
    const auto silent = mel.compute(std::vector<float>(samples, 0.0f));
    EXPECT_EQ(silent.validFrames, static_cast<int64_t>(samples / 160));
    for (const auto& row : silent.mel) {
      ASSERT_EQ(row.size(), samples / 160 + 1);
      for (std::size_t t = 0; t < row.size(); ++t) ASSERT_EQ(row[t], 0.0f) << "frame " << t;
    }
  }
}

TEST(CohereMelSpectrogram, FullWindowOfSpeechMatchesTheDefinition) {
  // 35 s of voiced syllables over a gliding pitch, with a breath of noise: the whole encoder
  // window, normalized over 3500 frames.
  std::vector<float> audio(560000);
  uint32_t seed = 12345;
  double phase = 0;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const double time = static_cast<double>(i) / 16000.0;
    const double pitch = 150 + 50 * std::sin(2 * M_PI * 0.3 * time);
    phase += 2 * M_PI * pitch / 16000.0;
    double voiced = 0;
    for (int h = 1; h <= 25; ++h) {
      // A formant near 700 Hz and one near 1800 Hz over a falling slope.
      const double f = h * pitch;
      const double gain = 1.0 / h + 0.8 * std::exp(-std::pow((f - 700) / 200, 2)) + 0.4 * std::exp(-std::pow((f - 1800) / 300, 2));
      voiced += gain * std::sin(h * phase);
    }
    const double syllables = 0.55 + 0.45 * std::sin(2 * M_PI * 4.0 * time);
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
    audio[i] = static_cast<float>(0.08 * syllables * voiced + noise);
  }
  const auto config = cohereConfig();
  // The filterbank is defined in 32-bit arithmetic; its weights come from the front end, the rest
  // of the reference is double.
  const CohereMelSpectrogram front(config);
  const auto output = front.compute(audio);
  EXPECT_EQ(output.validFrames, 3500);
  expectNear(output.mel, referenceMel(config, audio, &front.melFilter()), 1e-4f);
}

TEST(CohereMelSpectrogram, PadOrTruncate) {
  auto matrix = [](std::size_t rows, std::size_t frames) {
    Matrix m(rows, std::vector<float>(frames));
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t t = 0; t < frames; ++t) m[r][t] = static_cast<float>(r * 10000 + t + 1);
    }
    return m;
  };
  {
    auto [mel, length] = CohereMelSpectrogram::padOrTruncate(matrix(2, 3501), 3500, 3500);
    EXPECT_EQ(length, 3500);
    EXPECT_EQ(mel[1].size(), 3500u);
    EXPECT_EQ(mel[1][3499], 13500.0f);
  }
  {
    auto [mel, length] = CohereMelSpectrogram::padOrTruncate(matrix(2, 100), 100, 3500);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(mel[0].size(), 3500u);
    EXPECT_EQ(mel[0][99], 100.0f);
    EXPECT_EQ(mel[0][100], 0.0f);
    EXPECT_EQ(mel[1][3499], 0.0f);
  }
  {
    auto [mel, length] = CohereMelSpectrogram::padOrTruncate(matrix(1, 3500), 4000, 3500);
    EXPECT_EQ(length, 3500);
    EXPECT_EQ(mel, matrix(1, 3500));
  }
  {
    auto [mel, length] = CohereMelSpectrogram::padOrTruncate({}, 10, 3500);
    EXPECT_TRUE(mel.empty());
    EXPECT_EQ(length, 0);
  }
}

}  // namespace cohere_mel_test
}  // namespace
}  // namespace sonveil
