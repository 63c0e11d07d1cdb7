#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/paraformer/paraformer_timestamps.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/runtime/audio_wav.h"

namespace sonveil {
namespace {
namespace paraformer_timestamps_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using Span = std::optional<std::pair<double, double>>;

TEST(ParaformerTimestampsTest, FireSearchRescalesToOneFirePerPiecePlusOne) {
  EXPECT_EQ(ParaformerTimestamps::cifWoHiddenFireIndices(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}, 0.9999f),
            (std::vector<int>{1, 3}));
  // Four weights of 0.5 upsampled sum to 6.45 and fire six times; three pieces want four fires.
  EXPECT_EQ(ParaformerTimestamps::timestampFires(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}, 3),
            (std::vector<int>{3, 6, 9, 12}));
  // Already one more fire than pieces: kept as found.
  EXPECT_EQ(ParaformerTimestamps::timestampFires(std::vector<float>{1.0f}, 2), (std::vector<int>{0, 1, 2}));
}

TEST(ParaformerTimestampsTest, EnvelopeSmoothingAndPercentile) {
  std::vector<float> audio(330, 0.0f);
  for (std::size_t i = 160; i < 320; ++i) audio[i] = 0.5f;
  EXPECT_EQ(ParaformerTimestamps::energyEnvelope(audio, 16000, 0.01), (std::vector<float>{0.0f, 0.5f}));
  EXPECT_TRUE(ParaformerTimestamps::energyEnvelope(std::vector<float>(160, 1.0f), 16000, 0.01).empty());

  EXPECT_EQ(ParaformerTimestamps::smooth({3, 0, 0, 6}, 3), (std::vector<float>{1.5f, 1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ParaformerTimestamps::smooth({3, 0, 6}, 1), (std::vector<float>{3, 0, 6}));
  EXPECT_EQ(ParaformerTimestamps::smooth({3, 0}, 3), (std::vector<float>{3, 0}));

  EXPECT_EQ(ParaformerTimestamps::percentile({5, 1, 3, 2}, 0.5f), 2.0f);
  EXPECT_EQ(ParaformerTimestamps::percentile({5, 1, 3, 2}, 0.1f), 1.0f);
  EXPECT_EQ(ParaformerTimestamps::percentile({5, 1, 3, 2}, 1.0f), 5.0f);
  EXPECT_EQ(ParaformerTimestamps::percentile({}, 0.5f), 0.0f);
}

TEST(ParaformerTimestampsTest, EnergySpanPicksTheVoicedRunNearestTheFire) {
  const std::vector<float> twoRuns = {0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0};
  const std::vector<float> shortRun = {0, 1, 1, 0, 1, 1, 1, 0};
  struct Case {
    std::vector<float> env;
    double from, to, centroid;
    int minRun;
    Span expected;
  };
  const std::vector<Case> cases = {
      {twoRuns, 0, 0.1, 0.05, 3, Span({0.01, 0.03})},   // equally near: the earlier run
      {twoRuns, 0, 0.1, 0.07, 3, Span({0.07, 0.09})},
      {shortRun, 0, 0.07, 0.01, 3, Span({0.04, 0.06})},  // two frames are not a run
      {twoRuns, 0, 0.025, 0.0, 3, std::nullopt},        // cut at frame 2: two frames left
      {twoRuns, 0.5, 0.9, 0.6, 3, std::nullopt},         // window past the envelope
      {twoRuns, 0.05, 0.05, 0.05, 3, std::nullopt},
      {twoRuns, 0, 0.1, 0.05, 0, std::nullopt},
      {{}, 0, 0.1, 0.05, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    const Span span = ParaformerTimestamps::energySpan(c.from, c.to, c.centroid, c.env, 0.01, 0.5f, c.minRun);
    ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.from << " " << c.to << " " << c.centroid;
    if (span) {
      EXPECT_NEAR(span->first, c.expected->first, 1e-9);
      EXPECT_NEAR(span->second, c.expected->second, 1e-9);
    }
  }
}

TEST(ParaformerTimestampsTest, ContinuationPiecesJoinAndFallbackSpansTouch) {
  // Weights 0.5, 0.5 give fires 1, 3, 5, 6 (0.02, 0.06, 0.10, 0.12 s); silence has no voiced run.
  const std::vector<float> silence(16000, 0.0f);
  const std::vector<float> alphas = {0.5f, 0.5f};
  const auto joined = ParaformerTimestamps::timestampSegments({"\u2581你@@", "\u2581好", "世"}, alphas, silence);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].text, "你好");
  EXPECT_NEAR(joined[0].startTime, 0.0, 1e-9);
  EXPECT_NEAR(joined[0].endTime, 0.2, 1e-9);
  EXPECT_EQ(joined[1].text, "世");
  EXPECT_NEAR(joined[1].startTime, 0.2, 1e-9);
  // The last token lasts max(2 × 0.04, 0.4).
  EXPECT_NEAR(joined[1].endTime, 0.6, 1e-6);

  const auto lastMark = ParaformerTimestamps::timestampSegments({"\u2581", "a", "b@@"}, alphas, silence);
  ASSERT_EQ(lastMark.size(), 2u);
  EXPECT_EQ(lastMark[0].text, "a");
  EXPECT_EQ(lastMark[1].text, "b");

  // 160 samples: no envelope, every token placed after the previous one, cut at the audio end.
  const auto tiny = ParaformerTimestamps::timestampSegments({"a", "b"}, std::vector<float>{1.0f}, std::vector<float>(160, 0.5f));
  ASSERT_EQ(tiny.size(), 2u);
  EXPECT_EQ(tiny[0].startTime, 0.0);
  EXPECT_EQ(tiny[0].endTime, tiny[1].startTime);
  EXPECT_NEAR(tiny[1].endTime, 0.01, 1e-12);

  EXPECT_TRUE(ParaformerTimestamps::timestampSegments({}, alphas, silence).empty());
  EXPECT_TRUE(ParaformerTimestamps::timestampSegments({"a"}, std::vector<float>{}, silence).empty());
}

TEST(ParaformerTimestampsTest, SegmentsFallOnToneBurstsOfAWavFile) {
  TempDir folder("paraformer-ts");
  testing::writeParaformerModels(folder.path());
  std::vector<std::string> pieces = {"<blank>", "<s>", "</s>", "\u2581", "\u2581甲", "\u2581乙"};
  testing::writeVocabularyArray(folder.path(), pieces);

  // 2.4 s: tone bursts over 0.30-0.60 s and 1.20-1.50 s (frames 5-9 and 20-24). Inside each
  // burst a frame carries weight 0.25 and a peak for the burst's token.
  std::vector<float> audio = testing::silentFrames(40);
  for (const auto& [first, token] : {std::pair{5, 4}, std::pair{20, 5}}) {
    for (std::size_t i = testing::sampleOf(first, 0); i < testing::sampleOf(first + 5, 0); ++i) {
      audio[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 16000.0));
    }
    for (int t = first; t < first + 5; ++t) {
      for (int column = 0; column < 16; ++column) audio[testing::sampleOf(t, column)] = 0.0f;
      audio[testing::sampleOf(t, token)] = 0.9f;
      audio[testing::sampleOf(t, 511)] = 0.25f;
    }
  }
  const std::vector<uint8_t> wav = AudioWAV::data(audio, 16000, false);
  const fs::path file = folder.path() / "bursts.wav";
  testing::writeTextFile(file, std::string(wav.begin(), wav.end()));

  ParaformerManager recognizer(ParaformerModels::load(folder.path(), ParaformerPrecision::fp16));
  EXPECT_EQ(recognizer.transcribe(file), "甲 乙");
  const auto segments = recognizer.transcribeWithTimestamps(file);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].text, "甲");
  EXPECT_NEAR(segments[0].startTime, 0.30, 0.02);
  EXPECT_NEAR(segments[0].endTime, 0.60, 0.02);
  EXPECT_EQ(segments[1].text, "乙");
  EXPECT_NEAR(segments[1].startTime, 1.20, 0.02);
  EXPECT_NEAR(segments[1].endTime, 1.50, 0.02);
}

}  // namespace paraformer_timestamps_test
}  // namespace
}  // namespace sonveil
