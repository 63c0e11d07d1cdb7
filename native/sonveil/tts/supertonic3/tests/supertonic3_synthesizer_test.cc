#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_synthesizer.h"
#include "sonveil/tts/supertonic3/testing/supertonic3_test_models.h"

namespace sonveil {
namespace {
namespace supertonic3_synthesizer_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;
using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;
using Kind = Supertonic3Error::Case;

constexpr int64_t kChannels = 144;

// 0.0, 0.1, ... 0.9, 0.0, ... as floats.
Supertonic3UniformSource cycling() {
  auto next = std::make_shared<int>(0);
  return [next] { return static_cast<float>((*next)++ % 10) / 10.0f; };
}

std::string scalarsOf(std::string_view text) {
  return Supertonic3UnicodeProcessor::preprocess(text, "en");
}

template <typename Call>
Supertonic3Error errorOf(Call call) {
  return testing::supertonic3ErrorOf(call);
}

class Supertonic3Synthesis : public ::testing::Test {
 protected:
  std::unique_ptr<Supertonic3Synthesizer> make(const VE& variant, const testing::Supertonic3ModelScript& script,
                                               Supertonic3UniformSource uniform = cycling()) {
    const fs::path root = scratch_.path() / std::to_string(count_++);
    testing::writeSupertonic3Repo(root / "supertonic-3", variant, script);
    auto store = std::make_shared<Supertonic3ModelStore>(root, MLComputeUnits::cpuOnly, variant);
    store->loadIfNeeded();
    std::vector<int64_t> indexer(0x3000);
    for (size_t i = 0; i < indexer.size(); ++i) indexer[i] = static_cast<int64_t>(i);
    return std::make_unique<Supertonic3Synthesizer>(store, Supertonic3UnicodeProcessor(indexer), std::move(uniform));
  }
  Supertonic3VoiceStyle style() const {
    const fs::path file = scratch_.path() / "M1.json";
    testing::writeFile(file, testing::supertonic3StyleJson());
    return Supertonic3VoiceStyle::load(file);
  }

  testing::HubEnvironment env_;
  testing::ScratchDir scratch_;
  int count_ = 0;
};

TEST_F(Supertonic3Synthesis, WorkedExamplePadsToTheBucketAndCutsBack) {
  const auto synthesizer = make(VE::defaultVariant(), {.durationBase = 2.0f});
  const auto result = synthesizer->synthesize("Hello world", "en", style(), 2, 1.0f, 0.05f);
  EXPECT_EQ(result.duration, 2.0f);
  ASSERT_EQ(result.samples.size(), 88200u);
  // L = 29 frames; the latent after two steps is 2 on every kept frame, then the ramp.
  for (size_t i = 0; i < kChannels * 29; ++i) ASSERT_EQ(result.samples[i], 2.0f) << i;
  EXPECT_EQ(result.samples[kChannels * 29], 0.0f);
  EXPECT_EQ(result.samples.back(), static_cast<float>(88200 - 1 - kChannels * 29));
  const auto loaded = env_.logged(platform::LogType::info, "Supertonic3ModelStore");
  EXPECT_EQ(loaded.back(), "Loaded VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc");
}

TEST_F(Supertonic3Synthesis, ChunksAreJoinedWithSilence) {
  const auto synthesizer = make(VE::dynamic(Q::int8), {.durationBase = 0.5f, .durationPerPosition = 0.01f});
  const std::string first = "First part.";
  const std::string second = "Second.";
  const float d1 = static_cast<float>(scalarsOf(first).size()) * 0.01f + 0.5f;
  const float d2 = static_cast<float>(scalarsOf(second).size()) * 0.01f + 0.5f;
  const auto n1 = static_cast<size_t>(d1 * 44100.0f);
  const auto n2 = static_cast<size_t>(d2 * 44100.0f);

  const auto joined = synthesizer->synthesize(first + "\n\n" + second, "en", style(), 1, 1.0f, 0.05f);
  EXPECT_EQ(joined.duration, d1 + (d2 + 0.05f));
  ASSERT_EQ(joined.samples.size(), n1 + 2205 + n2);
  EXPECT_EQ(joined.samples[n1 - 1], static_cast<float>(n1 - 1 - kChannels * ((n1 + 3071) / 3072)));
  for (size_t i = n1; i < n1 + 2205; ++i) ASSERT_EQ(joined.samples[i], 0.0f) << i;
  EXPECT_EQ(joined.samples[n1 + 2205], 1.0f);  // the second chunk's latent after one step

  const auto tight = synthesizer->synthesize(first + "\n\n" + second, "en", style(), 1, 1.0f, -0.1f);
  EXPECT_EQ(tight.samples.size(), n1 + n2);
  EXPECT_EQ(tight.duration, d1 + (d2 + -0.1f));
  const auto direct = synthesizer->synthesize(first + "\n\n" + second, "en", style(), 1, 1.0f, 0.0f);
  EXPECT_EQ(direct.samples.size(), n1 + n2);
}

TEST_F(Supertonic3Synthesis, SpeedScalesDurations) {
  const auto synthesizer = make(VE::dynamic(Q::int4), {.durationBase = 0.4f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [speed, expected] : std::vector<std::pair<float, float>>{
           {1.0f, 0.4f}, {2.0f, 0.2f}, {0.0f, 0.4f / 0.05f}, {-3.0f, 0.4f / 0.05f}, {0.05f, 0.4f / 0.05f},
           {100.0f, 0.05f}, {nan, 0.05f}}) {
    const auto result = synthesizer->synthesize("Hi", "en", style(), 1, speed, 0.05f);
    EXPECT_EQ(result.duration, expected) << speed;
    EXPECT_EQ(result.samples.size(), static_cast<size_t>(expected * 44100.0f)) << speed;
  }
}

TEST_F(Supertonic3Synthesis, ZeroStepsPassTheNoiseAndShortOutputsStayWhole) {
  const auto synthesizer = make(VE::fp16Dynamic(), {.durationBase = 0.1f});
  const auto raw = synthesizer->synthesize("Hi", "en", style(), 0, 1.0f, 0.05f);
  const auto noise = Supertonic3LatentSampler::sampleNoisyLatent({0.1f}, 44100, 512, 6, 24, cycling());
  ASSERT_EQ(noise.length, 2);
  ASSERT_EQ(raw.samples.size(), 4410u);
  EXPECT_EQ(std::vector<float>(raw.samples.begin(), raw.samples.begin() + kChannels * 2), noise.noisyLatent);

  const auto shortVocoder = make(VE::defaultVariant(), {.durationBase = 2.0f, .rampPerFrame = 0, .rampExtra = 10});
  const auto kept = shortVocoder->synthesize("Hi", "en", style(), 1, 1.0f, 0.05f);
  EXPECT_EQ(kept.samples.size(), static_cast<size_t>(kChannels * 29 + 10));
  EXPECT_EQ(kept.duration, 2.0f);
}

TEST_F(Supertonic3Synthesis, Failures) {
  const auto synthesizer = make(VE::defaultVariant(), {.durationBase = 2.0f});
  const auto voice = style();
  EXPECT_EQ(errorOf([&] { synthesizer->synthesize(" \n ", "en", voice, 1, 1.0f, 0.05f); }).errorCase(), Kind::emptyText);
  EXPECT_EQ(errorOf([&] { synthesizer->synthesize("Hi", "xx", voice, 1, 1.0f, 0.05f); }).errorCase(),
            Kind::unsupportedLanguage);
  // 2 s x 20 = 40 s: 575 frames, past the largest bucket.
  EXPECT_EQ(errorOf([&] { synthesizer->synthesize("Hi", "en", voice, 1, 0.0f, 0.05f); }).description(),
            "Supertonic3 vector_estimator inference failed: latent length 575 exceeds largest ANE bucket 512; use a "
            "dynamic VectorEstimator");
  for (const auto& [steps, silence] : std::vector<std::pair<int64_t, float>>{
           {-1, 0.05f}, {1, std::numeric_limits<float>::infinity()}, {1, std::numeric_limits<float>::quiet_NaN()}}) {
    const auto e = errorOf([&] { synthesizer->synthesize("Hi", "en", voice, steps, 1.0f, silence); });
    EXPECT_EQ(e.errorCase(), Kind::inferenceFailed);
    EXPECT_EQ(e.subject(), "arguments");
  }
  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(synthesizer->synthesize("Hi", "en", voice, 1, 1.0f, 0.05f, cancelled), platform::CancellationError);

  Supertonic3VoiceStyle shortStyle = voice;
  shortStyle.ttlValues.resize(100);
  const auto e = errorOf([&] { synthesizer->synthesize("Hi", "en", shortStyle, 1, 1.0f, 0.05f); });
  EXPECT_TRUE(e.description().starts_with("Supertonic3 tensor tensor shape mismatch: expected [1, 50, 256], got "
                                          "len=100 (Supertonic3 makeFloat32 tensor shape mismatch: expected 12800"))
      << e.description();

  // An endless duration fails before any noise is drawn.
  int draws = 0;
  const auto endless = make(VE::dynamic(Q::int8), {.durationBase = std::numeric_limits<float>::infinity()},
                            [&] { return static_cast<float>(++draws) * 0.0f; });
  const auto inf = errorOf([&] { endless->synthesize("Hi", "en", voice, 1, 1.0f, 0.05f); });
  EXPECT_EQ(inf.subject(), "duration_predictor");
  const auto huge = make(VE::dynamic(Q::int8), {.durationBase = 1.0e9f}, [&] { return static_cast<float>(++draws) * 0.0f; });
  const auto big = errorOf([&] { huge->synthesize("Hi", "en", voice, 1, 1.0f, 0.05f); });
  EXPECT_EQ(big.subject(), "duration_predictor");
  EXPECT_NE(big.description().find("does not fit in memory"), std::string::npos) << big.description();
  EXPECT_EQ(draws, 0);
}

TEST(Supertonic3LatentSampler, ValuesAndMask) {
  // Chunk size 2, two channels: lengths 5 and 2 samples give 3 and 1 frames.
  std::vector<float> draws{0.0f, 0.0f};
  for (int i = 0; i < 22; ++i) draws.push_back(0.05f * static_cast<float>(i));
  size_t next = 0;
  const auto sample = Supertonic3LatentSampler::sampleNoisyLatent({0.5f, 0.2f}, 10, 2, 1, 2,
                                                                  [&] { return draws.at(next++); });
  EXPECT_EQ(next, 24u);
  EXPECT_EQ(sample.bsz, 2);
  EXPECT_EQ(sample.channels, 2);
  EXPECT_EQ(sample.length, 3);
  EXPECT_EQ(sample.latentMask, (std::vector<float>{1, 1, 1, 1, 0, 0}));
  EXPECT_NEAR(sample.noisyLatent[0], 4.29193, 1e-5);  // u1 = 0 taken as 1e-4, u2 = 0
  auto value = [&](size_t k) {
    return std::sqrt(-2.0f * std::log(std::max(draws[2 * k], 0.0001f))) * std::cos(6.283185f * draws[2 * k + 1]);
  };
  for (size_t k : {1u, 5u, 6u, 9u}) EXPECT_EQ(sample.noisyLatent[k], value(k)) << k;
  for (size_t k : {7u, 8u, 10u, 11u}) EXPECT_EQ(sample.noisyLatent[k], 0.0f) << k;

  EXPECT_EQ(Supertonic3LatentSampler::latentLength({0.05f}, 44100, 3072), 1);
  EXPECT_EQ(Supertonic3LatentSampler::latentLength({}, 44100, 3072), 0);
  EXPECT_EQ(Supertonic3LatentSampler::mask({0, 4}, 3), (std::vector<float>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(errorOf([] { Supertonic3LatentSampler::sampleNoisyLatent({1.0f}, 44100, 0, 6, 24, cycling()); }).subject(),
            "arguments");
}

TEST(Supertonic3Rows, PadAndTrim) {
  const std::vector<float> rows{1, 2, 3, 4};
  EXPECT_EQ(Supertonic3Synthesizer::padRows(rows, 2, 2, 3), (std::vector<float>{1, 2, 0, 3, 4, 0}));
  EXPECT_EQ(Supertonic3Synthesizer::trimRows(rows, 2, 2, 1), (std::vector<float>{1, 3}));
  EXPECT_EQ(Supertonic3Synthesizer::padRows(rows, 2, 2, 2), rows);
  EXPECT_EQ(Supertonic3Synthesizer::trimRows(rows, 2, 2, 5), rows);
  EXPECT_THROW(Supertonic3Synthesizer::padRows(rows, 3, 2, 4), Supertonic3Error);
}

}  // namespace supertonic3_synthesizer_test
}  // namespace
}  // namespace sonveil
