#include "sonveil/tts/luxtts/luxtts_synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "luxtts_engine_support.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/luxtts/luxtts_model_store.h"
#include "sonveil/tts/luxtts/luxtts_solver.h"

namespace sonveil {
namespace {
namespace luxtts_synthesizer_test {

using testing::luxFailure;
using testing::luxLetters;
using testing::squareWave;

constexpr float kVelocity = 0.25f;

// Two model sets: the constant-velocity decoder, and one whose velocity follows the level of the
// prompt (for the loudness checks).
class LuxTtsSynthesizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    testing::writeLuxTtsRepo(dir_->path() / "plain/luxtts", "gpu", {.velocity = kVelocity});
    testing::writeLuxTtsRepo(dir_->path() / "level/luxtts", "gpu", {.velocity = 0.0f, .speechWeight = 1.0f});
  }
  static void TearDownTestSuite() { delete dir_; }

  void SetUp() override {
    plain_->loadIfNeeded();
    level_->loadIfNeeded();
  }

  std::vector<std::string> synthLines() const { return env_.logged(platform::LogType::info, "LuxTtsSynthesizer"); }

  static testing::ScratchDir* dir_;
  testing::HubEnvironment env_;
  std::shared_ptr<LuxTtsModelStore> plain_ = std::make_shared<LuxTtsModelStore>(dir_->path() / "plain", "gpu");
  std::shared_ptr<LuxTtsModelStore> level_ = std::make_shared<LuxTtsModelStore>(dir_->path() / "level", "gpu");
  LuxTtsSynthesizer synth_{plain_};
};

testing::ScratchDir* LuxTtsSynthesizerTest::dir_ = nullptr;

TEST_F(LuxTtsSynthesizerTest, StateAfterTheFourAnchoredStepsReachesTheVocoder) {
  const auto prompt = squareWave(2560, 0.2f);  // 10 frames, loud enough to stay as it is
  const auto result = synth_.synthesize(luxLetters(5), luxLetters(20), prompt, 1.0f, 7);
  EXPECT_EQ(result.sampleRate, 48000);
  EXPECT_EQ(result.promptFrames, 10);
  EXPECT_EQ(result.generatedFrames, 40);  // 2 frames per prompt token
  EXPECT_EQ(result.featuresLength, 50);
  EXPECT_EQ(result.redraws, 0);
  ASSERT_EQ(result.samples.size(), 39u * 512u);

  // Noise, frame-major, moved by the constant velocity over the grid 0, 1/7, 1/3, 0.6, 1.
  std::vector<float> x = StyleTTS2NoiseSource(7).nextGaussianArray(50 * 100);
  const auto grid = LuxTtsSolver::timeSteps(4, 0.5);
  for (int step = 0; step < 4; ++step) {
    const auto t = static_cast<float>(grid[step]);
    const auto tNext = static_cast<float>(grid[step + 1]);
    for (float& value : x) {
      const float x1 = value + (1 - t) * kVelocity;
      value = step == 3 ? x1 : (1 - tNext) * (value - t * kVelocity) + tNext * x1;
    }
  }
  // The vocoder echoes the mel (the generated frames times 10) scaled by 0.01.
  for (size_t j = 0; j < 39; ++j) {
    for (size_t k = 0; k < 512; ++k) {
      const float expected = std::clamp(x[(10 + j) * 100 + k % 100] * 10.0f * 0.01f, -1.0f, 1.0f);
      ASSERT_NEAR(result.samples[j * 512 + k], expected, 1e-6f) << j << " " << k;
    }
  }
  EXPECT_EQ(synthLines().back(), "LuxTTS synth: prompt 10 frames, generated 40 frames (bucket 282), 19968 samples @48kHz");

  // Determinism: the same seed gives the same samples; seed 0 stands for 0xDEADBEEFCAFEBABE.
  EXPECT_EQ(synth_.synthesize(luxLetters(5), luxLetters(20), prompt, 1.0f, 7), result);
  EXPECT_NE(synth_.synthesize(luxLetters(5), luxLetters(20), prompt, 1.0f, 8).samples, result.samples);
  EXPECT_EQ(synth_.synthesize(luxLetters(5), luxLetters(20), prompt, 1.0f, 0),
            synth_.synthesize(luxLetters(5), luxLetters(20), prompt, 1.0f, 0xDEADBEEFCAFEBABEULL));
}

TEST_F(LuxTtsSynthesizerTest, TokenFrameAndBucketLimits) {
  // With one prompt token, P prompt frames and n text tokens give P * n generated frames.
  struct Case {
    int64_t promptFrames;
    size_t promptTokens;
    size_t textTokens;
    std::string failure;     // empty: passes
    size_t samples = 0;
    int64_t bucket = 0;
  };
  for (const Case& c : std::vector<Case>{
           {10, 5, 250, "", 499 * 512, 555},  // 255 tokens with the pad slot: the most
           {10, 5, 251, "LuxTTS input exceeds the fixed CoreML shape bucket: prompt + text tokens 256 + pad slot > 256"},
           {10, 10, 1, "LuxTTS tokenizer failure: estimated only 1 generated frames \u2014 text too short"},
           {10, 10, 2, "", 512, 282},
           {141, 1, 2, "", 281 * 512, 282},
           {283, 1, 1, "", 282 * 512, 555},
           {139, 1, 4,
            "LuxTTS input exceeds the fixed CoreML shape bucket: generated frames 556 exceed the largest vocoder bucket "
            "(555)"},
           {469, 1, 2,
            "LuxTTS input exceeds the fixed CoreML shape bucket: features length 1407 > 1024 frames (shorter text or "
            "shorter prompt required)"},
       }) {
    const auto prompt = squareWave(static_cast<size_t>(c.promptFrames * 256), 0.2f);
    const auto call = [&] {
      return synth_.synthesize(luxLetters(c.promptTokens), luxLetters(c.textTokens), prompt, 1.0f, 1);
    };
    if (!c.failure.empty()) {
      EXPECT_EQ(luxFailure([&] { call(); }), c.failure) << c.promptFrames << "/" << c.textTokens;
      continue;
    }
    EXPECT_EQ(call().samples.size(), c.samples) << c.promptFrames << "/" << c.textTokens;
    EXPECT_NE(synthLines().back().find("(bucket " + std::to_string(c.bucket) + ")"), std::string::npos)
        << synthLines().back();
  }

  const auto prompt = squareWave(2560, 0.2f);
  const std::vector<std::pair<std::function<void()>, std::string>> refusals{
      {[&] { synth_.synthesize({}, luxLetters(3), prompt, 1.0f, 1); }, "LuxTTS tokenizer failure: prompt produced no tokens"},
      {[&] { synth_.synthesize(luxLetters(3), {}, prompt, 1.0f, 1); }, "LuxTTS tokenizer failure: text produced no tokens"},
      {[&] { synth_.synthesize(luxLetters(3), luxLetters(3), {}, 1.0f, 1); }, "LuxTTS prompt audio invalid: no samples"},
      {[&] { synth_.synthesize(luxLetters(3), luxLetters(3), prompt, -1.0f, 1); },
       "LuxTTS prompt audio invalid: speed must be > 0 (got -1.0)"},
      {[&] { synth_.synthesize(luxLetters(3), luxLetters(3), std::vector<float>(2560, 0.0f), 1.0f, 1); },
       "LuxTTS prompt audio invalid: prompt audio is silent"},
      {[&] { synth_.synthesize(luxLetters(3), luxLetters(3), squareWave(100, 0.2f), 1.0f, 1); },
       "LuxTTS prompt audio invalid: prompt too short for one mel frame"},
  };
  for (const auto& [call, text] : refusals) EXPECT_EQ(luxFailure(call), text);

  plain_->unload();
  EXPECT_EQ(luxFailure([&] { synth_.synthesize(luxLetters(3), luxLetters(30), prompt, 1.0f, 1); }),
            "LuxTTS is not initialized. Call initialize() first.");
}

TEST_F(LuxTtsSynthesizerTest, QuietPromptIsRaisedAndTheOutputLoweredAgain) {
  const LuxTtsSynthesizer synth(level_);
  const auto run = [&](const std::vector<float>& prompt) {
    return synth.synthesize(luxLetters(100), luxLetters(10), prompt, 1.0f, 3);
  };
  const auto quiet = squareWave(120000, 0.05f);
  const auto target = squareWave(120000, 0.1f);  // the quiet prompt raised by 2
  const auto raised = run(quiet);
  const auto reference = run(target);
  ASSERT_EQ(raised.samples.size(), reference.samples.size());
  for (size_t i = 0; i < raised.samples.size(); ++i) ASSERT_EQ(raised.samples[i], reference.samples[i] * 0.5f) << i;
  // The decoder does hear the level: a louder prompt changes the output.
  EXPECT_NE(run(squareWave(120000, 0.2f)).samples, reference.samples);

  // Beyond 5 s nothing counts, not even for the loudness.
  auto longer = quiet;
  const auto loudTail = squareWave(30000, 0.9f);
  longer.insert(longer.end(), loudTail.begin(), loudTail.end());
  const auto cut = run(longer);
  EXPECT_EQ(cut.promptFrames, 469);
  EXPECT_EQ(cut, raised);
}

TEST(LuxTtsRowCopy, ChecksTheLayout) {
  auto source = coreml::MLMultiArray::make({1, 3, 8}, coreml::DataType::Float32);
  for (int64_t i = 0; i < 24; ++i) source->data<float>()[i] = static_cast<float>(i);
  // Rows padded to 8 values: each row starts at its stride.
  std::vector<float> rows(6);
  LuxTtsSynthesizer::copyRows(*coreml::MLMultiArray::view(source, 0, {1, 3, 4}, {24, 8, 1}), rows.data(), 3, 2, "S");
  EXPECT_EQ(rows, (std::vector<float>{0, 1, 8, 9, 16, 17}));

  const auto strided = coreml::MLMultiArray::view(source, 0, {1, 3, 4}, {24, 8, 2});
  EXPECT_EQ(luxFailure([&] { LuxTtsSynthesizer::copyRows(*strided, rows.data(), 3, 2, "FmDecoder step 1"); }),
            "LuxTTS inference failed at FmDecoder step 1: unexpected output layout: shape [1, 3, 4] strides [24, 8, 2] "
            "dtype 65568 for 3\u00D72 read");
  const auto half = coreml::MLMultiArray::make({3, 8}, coreml::DataType::Float16);
  EXPECT_NE(luxFailure([&] { LuxTtsSynthesizer::copyRows(*half, rows.data(), 3, 2, "S"); }).find("dtype 65552 for"),
            std::string::npos);
  const auto flat = coreml::MLMultiArray::make({24}, coreml::DataType::Float32);
  EXPECT_NE(luxFailure([&] { LuxTtsSynthesizer::copyRows(*flat, rows.data(), 1, 2, "S"); }), "");
  EXPECT_NE(luxFailure([&] { LuxTtsSynthesizer::copyRows(*source, rows.data(), 4, 1, "S"); }), "");  // 3 rows only
  EXPECT_NE(luxFailure([&] { LuxTtsSynthesizer::copyRows(*source, rows.data(), 1, 9, "S"); }), "");  // 8 wide only
}

}  // namespace luxtts_synthesizer_test
}  // namespace
}  // namespace sonveil
