#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_native_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"

namespace sonveil {
namespace {
namespace devezi_rir_v3_native_source_test {

namespace fs = std::filesystem;
using Source = DeveziRirV3NativeSource;
using testing::ScratchDir;

template <typename Call>
std::string invalidInput(Call&& call) {
  const auto error = testing::thrownError<DeveziRirV3Error>(call);
  EXPECT_EQ(error.errorCase(), DeveziRirV3Error::Case::invalidInput);
  return error.text();
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<float> readFloats(const fs::path& file) {
  const std::string bytes = readText(file);
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

class NativeSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::writeNativeSourceParameters(parametersFile()); }
  fs::path parametersFile() const { return dir_.path() / "native-source.json"; }
  Source::Parameters parameters() const { return Source(parametersFile()).parameters(); }

  ScratchDir dir_;
};

TEST_F(NativeSourceTest, ParameterFileChecks) {
  const nlohmann::json good = nlohmann::json::parse(readText(parametersFile()));
  nlohmann::json eight = good;
  eight["linear_weights"].erase(0);
  std::ofstream(dir_.path() / "eight.json") << eight.dump();
  EXPECT_EQ(invalidInput([&] { Source(dir_.path() / "eight.json"); }), "Invalid native source parameters");

  nlohmann::json noBias = good;
  noBias.erase("linear_bias");
  std::ofstream(dir_.path() / "nobias.json") << noBias.dump();
  EXPECT_THROW(Source(dir_.path() / "nobias.json"), nlohmann::json::exception);
  EXPECT_THROW(Source(dir_.path() / "missing.json"), std::system_error);

  // JSON has no NaN; parameters at hand can.
  for (int field = 0; field < 4; ++field) {
    Source::Parameters p = parameters();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (field == 0) p.linearWeights[4] = nan;
    if (field == 1) p.linearBias = nan;
    if (field == 2) p.realBasis[219] = nan;
    if (field == 3) p.imagBasis[0] = nan;
    EXPECT_EQ(invalidInput([&] { Source{p}; }), "Invalid native source parameters") << field;
  }
}

TEST_F(NativeSourceTest, WaveformLimitsAndClosedForms) {
  const Source source(parametersFile());
  const std::string limit = "Expected 1...4000 finite F0 frames";
  EXPECT_EQ(invalidInput([&] { source.waveform({}); }), limit);
  EXPECT_EQ(invalidInput([&] { source.waveform(std::vector<float>(4001, 100)); }), limit);
  EXPECT_EQ(invalidInput([&] { source.waveform(std::vector<float>{100, std::numeric_limits<float>::infinity()}); }), limit);
  EXPECT_EQ(source.waveform(std::vector<float>(4000, 100)).size(), 1200000u);

  const float bias = source.parameters().linearBias;
  float weightSum = 0;
  for (float w : source.parameters().linearWeights) weightSum += w;

  Source::Parameters silent = source.parameters();
  std::fill(silent.linearWeights.begin(), silent.linearWeights.end(), 0.0f);
  for (float v : Source(silent).waveform(std::vector<float>{0, 150, 300})) ASSERT_EQ(v, std::tanh(bias));

  // All unvoiced (10 Hz counts as unvoiced): the offset alone.
  for (float v : source.waveform(std::vector<float>{0, 10, 0})) ASSERT_NEAR(v, std::tanh(bias + 0.00033333335f * weightSum), 1e-7);
  // 10.001 Hz is voiced: the samples carry the sines.
  const auto voiced = source.waveform(std::vector<float>{10.001f, 10.001f});
  EXPECT_NE(*std::max_element(voiced.begin(), voiced.end()), *std::min_element(voiced.begin(), voiced.end()));

  // One frame: every upsampled phase is that frame's phase, so every sample is the same.
  const auto single = source.waveform(std::vector<float>{220});
  ASSERT_EQ(single.size(), 300u);
  for (float v : single) ASSERT_EQ(v, single.front());
}

TEST_F(NativeSourceTest, SpectrumShapesAndEdgeBins) {
  const Source source(parametersFile());
  EXPECT_EQ(source.spectrum(std::vector<float>(600, 0.1f)).size(), 22u * 121);
  EXPECT_EQ(source.spectrum(std::vector<float>(4, 0.1f)).size(), 22u * 1);
  const std::string message = "Expected finite nonempty waveform";
  EXPECT_EQ(invalidInput([&] { source.spectrum({}); }), message);
  EXPECT_EQ(invalidInput([&] { source.spectrum(std::vector<float>{0, std::numeric_limits<float>::infinity()}); }),
            message);

  // Bins 0 and 10 have no imaginary part: phase 0 or pi by the sign of the real part.
  std::vector<float> wave(200);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<float>(std::sin(0.37 * i) - 0.3);
  const auto spectrum = source.spectrum(wave);
  const std::size_t frames = wave.size() / 5 + 1;
  for (int bin : {0, 10}) {
    for (std::size_t f = 0; f < frames; ++f) {
      const float phase = spectrum[(11 + bin) * frames + f];
      ASSERT_TRUE(phase == 0.0f || phase == static_cast<float>(std::numbers::pi)) << bin << " " << phase;
    }
  }
  // A constant negative signal has a negative DC bin.
  const auto negative = source.spectrum(std::vector<float>(50, -0.5f));
  EXPECT_EQ(negative[11 * 11], static_cast<float>(std::numbers::pi));
}

TEST_F(NativeSourceTest, MatchesAnIndependentNumPyComputation) {
  if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "no numpy";
  std::vector<float> f0;
  for (int j = 0; j < 200; ++j) f0.push_back(j % 9 == 0 ? 0.0f : j == 5 ? 10.0f : 95.0f + 1.5f * j);
  std::ofstream(dir_.path() / "f0.json") << nlohmann::json(f0).dump();
  const std::string script = std::string(ORVIK_SOURCE_DIR) + "/native/sonveil/tts/kokoro/acoustic/tests/native_source_reference.py";
  const std::string command = "/usr/bin/python3 '" + script + "' '" + parametersFile().string() + "' '" +
                              (dir_.path() / "f0.json").string() + "' '" + (dir_.path() / "wave.f32").string() + "' '" +
                              (dir_.path() / "spectrum.f32").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const Source source(parametersFile());
  const auto wave = source.waveform(f0);
  const auto expectedWave = readFloats(dir_.path() / "wave.f32");
  ASSERT_EQ(wave.size(), expectedWave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) ASSERT_NEAR(wave[i], expectedWave[i], 1e-4) << i;

  const auto spectrum = source.spectrum(wave);
  const auto expected = readFloats(dir_.path() / "spectrum.f32");
  ASSERT_EQ(spectrum.size(), expected.size());
  // Magnitudes as they are; phases through the complex values they give (the phase of a bin
  // near zero depends on rounding alone).
  const std::size_t half = spectrum.size() / 2;
  for (std::size_t i = 0; i < half; ++i) {
    ASSERT_NEAR(spectrum[i], expected[i], 1e-4) << i;
    const float re = spectrum[i] * std::cos(spectrum[half + i]) - expected[i] * std::cos(expected[half + i]);
    const float im = spectrum[i] * std::sin(spectrum[half + i]) - expected[i] * std::sin(expected[half + i]);
    ASSERT_LE(std::hypot(re, im), 1e-4) << i;
  }
}

}  // namespace devezi_rir_v3_native_source_test
}  // namespace
}  // namespace sonveil
