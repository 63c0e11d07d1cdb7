#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace ctc_log_probs_test {

namespace fs = std::filesystem;
using testing::SyntheticCtcOptions;
using Frames = std::vector<std::vector<float>>;

constexpr int64_t kV = 4;

// Logits of frame t: (t % 3, 1, -2, 0.5), exact in half precision.
std::vector<float> logitsOf(int64_t t) { return {static_cast<float>(t % 3), 1.0f, -2.0f, 0.5f}; }

Frames scriptedLogits(int64_t frames) {
  Frames out;
  for (int64_t t = 0; t < frames; ++t) out.push_back(logitsOf(t));
  return out;
}

std::vector<float> scaled(std::vector<float> v, float by) {
  for (float& x : v) x *= by;
  return v;
}

void expectFramesNear(const Frames& actual, const Frames& expected, const std::string& label) {
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (size_t t = 0; t < actual.size(); ++t) {
    ASSERT_EQ(actual[t].size(), expected[t].size()) << label << " frame " << t;
    for (size_t v = 0; v < actual[t].size(); ++v) {
      EXPECT_NEAR(actual[t][v], expected[t][v], 1e-5) << label << " frame " << t << " entry " << v;
    }
  }
}

class CtcLogProbsTest : public ::testing::Test {
 protected:
  CtcKeywordSpotter spotter(const SyntheticCtcOptions& options, int64_t blankId = kV - 1) {
    const fs::path folder = dir_.path() / std::to_string(count_++);
    testing::writeSyntheticCtcModels(folder, options);
    return CtcKeywordSpotter(testing::loadSyntheticCtcModels(folder, {}), blankId);
  }
  static SyntheticCtcOptions options() {
    SyntheticCtcOptions o;
    o.vocabularySize = kV;
    return o;
  }
  platform::testing::TempDir dir_{"ctc-logprobs"};
  int count_ = 0;
};

TEST_F(CtcLogProbsTest, AudioInputsAndHeadLayouts) {
  struct Case {
    std::string name;
    SyntheticCtcOptions options;
    float scale;  // what the encoder multiplies the logits with (the mel length it was given)
  };
  std::vector<Case> cases;
  auto add = [&](std::string name, auto change, float scale) {
    SyntheticCtcOptions o = options();
    change(o);
    cases.push_back({std::move(name), o, scale});
  };
  add("rank 2 fp32", [](SyntheticCtcOptions&) {}, 1.0f);
  add("rank 1 fp32", [](SyntheticCtcOptions& o) { o.audioRank2 = false; }, 1.0f);
  add("rank 2 fp16", [](SyntheticCtcOptions& o) { o.audioHalf = true; }, 1.0f);
  add("rank 1 fp16", [](SyntheticCtcOptions& o) { o.audioRank2 = false; o.audioHalf = true; }, 1.0f);
  add("no mel_length: the last mel dimension", [](SyntheticCtcOptions& o) { o.melLength = SyntheticCtcOptions::MelLength::absent; },
      1280.0f);
  add("mel_length from the written sample count",
      [](SyntheticCtcOptions& o) { o.melLength = SyntheticCtcOptions::MelLength::audioLength; }, 240000.0f);
  add("rank-4 mel: its dimension 2 wins", [](SyntheticCtcOptions& o) {
        o.melRank4 = true;
        o.melLength = SyntheticCtcOptions::MelLength::audioLength;
      }, 1.0f);
  add("head [1, V, 1, T]", [](SyntheticCtcOptions& o) { o.headRank = 4; }, 1.0f);
  add("normalized head", [](SyntheticCtcOptions& o) { o.head = SyntheticCtcOptions::Head::normalized; }, 1.0f);
  add("normalized head [1, V, 1, T]", [](SyntheticCtcOptions& o) {
        o.head = SyntheticCtcOptions::Head::normalized;
        o.headRank = 4;
      }, 1.0f);
  add("raw head preferred", [](SyntheticCtcOptions& o) { o.head = SyntheticCtcOptions::Head::rawAndUniform; }, 1.0f);

  const auto samples = testing::samplesForLogits(scriptedLogits(188), 240000);
  for (const auto& c : cases) {
    const auto result = spotter(c.options).computeWithStagedModels(samples);
    Frames expected;
    for (int64_t t = 0; t < 188; ++t) expected.push_back(CtcKeywordSpotter::logSoftmax(scaled(logitsOf(t), c.scale), 1.0f));
    expectFramesNear(result.logProbs, expected, c.name);
    EXPECT_EQ(result.totalFrames, 188) << c.name;
    EXPECT_EQ(result.audioSamplesUsed, 240000) << c.name;
    EXPECT_DOUBLE_EQ(result.frameDuration, 240000.0 / 188.0 / 16000.0) << c.name;
  }
}

TEST_F(CtcLogProbsTest, ShortAudioKeepsTheFramesItCovers) {
  auto s = spotter(options());
  const auto fiveSeconds = s.computeWithStagedModels(testing::samplesForLogits(scriptedLogits(63), 80000));
  EXPECT_EQ(fiveSeconds.totalFrames, 63);
  EXPECT_EQ(fiveSeconds.audioSamplesUsed, 80000);
  EXPECT_DOUBLE_EQ(fiveSeconds.frameDuration, 80000.0 / 63.0 / 16000.0);
  expectFramesNear(fiveSeconds.logProbs, CtcKeywordSpotter::applyLogSoftmax(scriptedLogits(63), kV - 1, 1.0f, 0.0f),
                   "5 s");
  const std::vector<float> one{2.0f};
  const auto single = s.computeWithStagedModels(one);
  EXPECT_EQ(single.totalFrames, 1);
  EXPECT_DOUBLE_EQ(single.frameDuration, 1.0 / 16000.0);
  // More than a window: only the first 240,000 samples are read.
  EXPECT_EQ(s.computeWithStagedModels(std::vector<float>(250000, 0.0f)).audioSamplesUsed, 240000);
}

TEST_F(CtcLogProbsTest, LongAudioOverlapsChunksInTheProbabilityDomain) {
  auto s = spotter(options());
  // The second chunk starts at sample 208,000, so its frames cut the scripted ones elsewhere.
  std::vector<float> samples = testing::samplesForLogits(scriptedLogits(188), 240001);
  samples[240000] = 3.0f;  // the first logit of the second chunk's frame 25
  CustomVocabularyContext none;
  const auto oneWindow = s.spotKeywordsWithLogProbs(std::span<const float>(samples).first(240000), none);
  EXPECT_EQ(oneWindow.totalFrames, 188);

  const auto two = s.spotKeywordsWithLogProbs(samples, none);
  const auto first = s.computeWithStagedModels(std::span<const float>(samples).first(240000));
  const auto second = s.computeWithStagedModels(std::span<const float>(samples).subspan(208000));
  ASSERT_EQ(second.totalFrames, 26);
  // 2 s of 0.0798 s frames: 25 frames averaged, the second chunk's 26th appended.
  ASSERT_EQ(two.totalFrames, 189);
  EXPECT_DOUBLE_EQ(two.frameDuration, first.frameDuration);
  for (size_t t = 0; t < 163; ++t) EXPECT_EQ(two.logProbs[t], first.logProbs[t]) << t;
  for (size_t i = 0; i < 25; ++i) {
    EXPECT_EQ(two.logProbs[163 + i],
              CtcKeywordSpotter::averageInProbabilityDomain(first.logProbs[163 + i], second.logProbs[i]))
        << i;
  }
  EXPECT_EQ(two.logProbs[188], second.logProbs[25]);
  EXPECT_NE(two.logProbs[163], first.logProbs[163]);

  EXPECT_TRUE(s.spotKeywordsWithLogProbs(std::vector<float>{}, none).logProbs.empty());
}

TEST(CtcLogProbsMath, AverageSoftmaxAndBias) {
  const float inf = std::numeric_limits<float>::infinity();
  const auto average = CtcKeywordSpotter::averageInProbabilityDomain({-1.0f, -inf, -inf, 0.0f}, {-3.0f, -inf, -2.0f});
  ASSERT_EQ(average.size(), 3u);
  EXPECT_NEAR(average[0], std::log((std::exp(-1.0) + std::exp(-3.0)) / 2.0), 1e-6);
  EXPECT_NEAR(average[0], -1.566, 1e-3);
  EXPECT_EQ(average[1], -inf);
  EXPECT_NEAR(average[2], -2.0f - std::log(2.0f), 1e-6);

  // Already-normalized frames pass through; temperature divides first.
  const std::vector<float> normalized{std::log(0.5f), std::log(0.25f), std::log(0.25f)};
  const auto again = CtcKeywordSpotter::logSoftmax(normalized, 1.0f);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(again[i], normalized[i], 1e-6);
  const auto hot = CtcKeywordSpotter::logSoftmax({2.0f, 0.0f}, 2.0f);
  EXPECT_NEAR(hot[0], 1.0f - std::log(std::exp(1.0f) + 1.0f), 1e-6);
  EXPECT_TRUE(CtcKeywordSpotter::logSoftmax({}, 1.0f).empty());

  const Frames logits{{0.0f, 0.0f}, {}};
  const auto plain = CtcKeywordSpotter::applyLogSoftmax(logits, 1, 1.0f, 0.0f);
  const auto biased = CtcKeywordSpotter::applyLogSoftmax(logits, 1, 1.0f, 0.5f);
  EXPECT_NEAR(biased[0][1], plain[0][1] - 0.5f, 1e-6);
  EXPECT_EQ(biased[0][0], plain[0][0]);
  EXPECT_TRUE(biased[1].empty());
  EXPECT_EQ(CtcKeywordSpotter::applyLogSoftmax(logits, 2, 1.0f, 0.5f), plain);
}

TEST_F(CtcLogProbsTest, ModelOutputErrors) {
  struct Case {
    std::string name;
    SyntheticCtcOptions options;
    std::string message;
  };
  std::vector<Case> cases;
  auto add = [&](std::string name, auto change, std::string message) {
    SyntheticCtcOptions o = options();
    change(o);
    cases.push_back({std::move(name), o, std::move(message)});
  };
  add("no mel features", [](SyntheticCtcOptions& o) { o.melOutputName = "mel"; },
      "Missing melspectrogram_features from CTC MelSpectrogram model");
  add("mel length 0", [](SyntheticCtcOptions& o) { o.melLength = SyntheticCtcOptions::MelLength::zero; },
      "Invalid mel_length for CTC encoder input");
  add("no head", [](SyntheticCtcOptions& o) { o.head = SyntheticCtcOptions::Head::none; },
      "Missing CTC head output from encoder model (expected ctc_head_raw_output or ctc_head_output)");
  add("head of rank 2", [](SyntheticCtcOptions& o) { o.headRank = 2; }, "Unexpected CTC output rank: [188, 4]");
  for (const auto& c : cases) {
    auto s = spotter(c.options);
    try {
      s.computeWithStagedModels(std::vector<float>(100, 0.0f));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ASRError& e) {
      EXPECT_EQ(e.errorCase(), ASRError::Case::processingFailed) << c.name;
      EXPECT_EQ(e.description(), "ASR processing failed: " + c.message) << c.name;
    }
  }
}

}  // namespace ctc_log_probs_test
}  // namespace
}  // namespace sonveil
