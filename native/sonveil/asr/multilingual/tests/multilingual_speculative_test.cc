#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coreml/data_type.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"

namespace sonveil::testing {
namespace {
namespace multilingual_speculative_test {

using coreml::DataType;
using coreml::MLMultiArray;
using Timings = std::vector<std::pair<std::string, double>>;

NemotronMultilingualStreamingConfig configWithFrames(int64_t frames) {
  NemotronMultilingualStreamingConfig config = smallMultilingualConfig();
  config.chunkMelFrames = frames * 8;
  config.chunkMs = config.chunkMelFrames * 10;
  config.totalMelFrames = config.chunkMelFrames + config.preEncodeCache;
  return config;
}

// An engine on the bare models and the batched joint, with the plan row of level 1 given.
struct SpeculativeEngine {
  SpeculativeEngine(int64_t frames, const std::vector<NemotronFrame>& speech, int64_t k = 8)
      : config(configWithFrames(frames)), plan(multilingualPlan(config, {{1, speech}})) {
    MultilingualVariant variant;
    variant.batchedJoint = true;
    variant.batchedK = k;
    writeMultilingualFolder(dir.path() / "variant", config, plan, variant);
    engine.loadModels(dir.path() / "variant");
  }

  TempDir dir;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
  Manager engine;
};

TEST(MultilingualSpeculativeTest, WindowsSkipBlankFramesAndDrainHits) {
  const NemotronMultilingualStreamingConfig reference = configWithFrames(20);
  std::vector<NemotronFrame> speech(20, blankFrame(reference));
  speech[13] = {3, 4};  // three, four, three, four ... up to ten tokens at frame 13
  SpeculativeEngine speculative(20, speech);
  PredictionLog log(speculative.engine);

  speculative.engine.process(std::span<const float>(levelChunk(speculative.config, speculative.plan, 1)));
  const Manager::Statistics stats = speculative.engine.statistics();
  // Windows at 0 (blank), 8 (hit in row 5) and 14 (blank, six frames).
  EXPECT_EQ(stats.specWindowsTotal, 3);
  EXPECT_EQ(stats.specWindowsAllBlank, 2);
  EXPECT_EQ(stats.specWindowsHitNonBlank, 1);
  EXPECT_EQ(log.count("joint_noencproj_batched"), 3);
  // Three window steps and nine drain steps of the bare pair.
  EXPECT_EQ(log.count("decoder"), 3 + 9);
  EXPECT_EQ(log.count("joint"), 9);
  const std::vector<TokenTiming> timings = speculative.engine.getTokenTimings();
  ASSERT_EQ(timings.size(), 10u);
  for (const TokenTiming& timing : timings) EXPECT_DOUBLE_EQ(timing.startTime, 13 * 0.08);
  EXPECT_EQ(speculative.engine.getPartialTranscript(), "three four three four three four three four three four");

  // Silence: only windows, nothing emitted.
  log.clear();
  speculative.engine.process(std::span<const float>(levelChunk(speculative.config, speculative.plan, 0)));
  EXPECT_EQ(speculative.engine.statistics().specWindowsAllBlank, 2 + 3);
  EXPECT_EQ(log.count("decoder"), 3);
  EXPECT_EQ(log.count("joint_noencproj_batched"), 3);
  EXPECT_EQ(speculative.engine.getTokenTimings().size(), 10u);
}

TEST(MultilingualSpeculativeTest, AShortChunkIsOneWindow) {
  const NemotronMultilingualStreamingConfig reference = configWithFrames(3);
  SpeculativeEngine speculative(3, {blankFrame(reference), blankFrame(reference), tokenFrame(reference, 7)});
  speculative.engine.process(std::span<const float>(levelChunk(speculative.config, speculative.plan, 1)));
  EXPECT_EQ(speculative.engine.statistics().specWindowsTotal, 1);
  EXPECT_EQ(speculative.engine.statistics().specWindowsHitNonBlank, 1);
  EXPECT_EQ(timingPairs(speculative.engine.getTokenTimings()), (Timings{{"\u2581seven", 0.16}}));
}

TEST(MultilingualSpeculativeTest, SwitchedOffTheChunksDecodePerFrame) {
  const NemotronMultilingualStreamingConfig reference = configWithFrames(4);
  SpeculativeEngine speculative(4, {tokenFrame(reference, 7)});
  PredictionLog log(speculative.engine);
  {
    ScopedEnv off("SONVEIL_ENABLE_SMART_SPECULATIVE", "No");
    speculative.engine.process(std::span<const float>(levelChunk(speculative.config, speculative.plan, 1)));
    EXPECT_EQ(log.count("joint_noencproj_batched"), 0);
  }
  speculative.engine.process(std::span<const float>(levelChunk(speculative.config, speculative.plan, 1)));
  EXPECT_EQ(log.count("joint_noencproj_batched"), 1);
  // The repeated plan emits nothing the second time (the last token is already seven).
  EXPECT_EQ(speculative.engine.getPartialTranscript(), "seven");
}

coreml::MLMultiArrayPtr rowOf(const std::vector<float>& values, DataType type, int64_t classStride = 1) {
  const auto classes = static_cast<int64_t>(values.size());
  auto array = MLMultiArray::make({1, 1, 1, classes}, type, {classes * classStride, classes * classStride,
                                                              classes * classStride, classStride});
  for (int64_t v = 0; v < classes; ++v) array->setValue({0, 0, 0, v}, values[static_cast<std::size_t>(v)]);
  return array;
}

TEST(MultilingualSpeculativeTest, RowArgmaxTiesNaNAndTypes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> scores;
    int64_t best;
  } rows[] = {
      {{0.5f, 2.0f, 2.0f, 1.0f}, 1},  // the lower of two equal classes
      {{nan, nan, nan}, 9},           // nothing to choose: blank
      {{nan, -1.0f, nan, 3.0f}, 3},
      {{-std::numeric_limits<float>::infinity(), -2.0f}, 1},
  };
  for (const auto& row : rows) {
    for (const DataType type : {DataType::Float32, DataType::Float16}) {
      for (const int64_t stride : {int64_t{1}, int64_t{3}}) {
        EXPECT_EQ(MultilingualFrameArrays::windowRowArgmax(*rowOf(row.scores, type, stride), 0, 9), row.best)
            << coreml::dataTypeName(type) << " stride " << stride;
      }
    }
  }
}

TEST(MultilingualSpeculativeTest, ANewBatchWidthRecreatesTheWindow) {
  // Two folders with K 8 and 4 loaded one after the other into one engine decode alike.
  const NemotronMultilingualStreamingConfig reference = configWithFrames(10);
  std::vector<NemotronFrame> speech(10, blankFrame(reference));
  speech[6] = tokenFrame(reference, 2);
  speech[9] = tokenFrame(reference, 5);
  SpeculativeEngine wide(10, speech, 8);
  SpeculativeEngine narrow(10, speech, 4);
  PredictionLog log(wide.engine);
  for (const auto* folder : {&wide, &narrow}) {
    wide.engine.loadModels(folder->dir.path() / "variant");
    log.clear();
    wide.engine.process(std::span<const float>(levelChunk(folder->config, folder->plan, 1)));
    EXPECT_EQ(wide.engine.finish(), "two five");
  }
  EXPECT_EQ(wide.engine.jointNoEncProjBatchedK(), 4);
  // K 4: windows at 0 (blank), 4 (hit at 6) and 7 (hit at 9).
  EXPECT_EQ(log.count("joint_noencproj_batched"), 3);
}

}  // namespace multilingual_speculative_test
}  // namespace
}  // namespace sonveil::testing
