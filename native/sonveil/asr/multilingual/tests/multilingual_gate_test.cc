#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>

#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"

namespace sonveil::testing {
namespace {
namespace multilingual_gate_test {

using Timings = std::vector<std::pair<std::string, double>>;

// Runs in its own process with SONVEIL_VAD_RMS_THRESHOLD=0.01 and the default hangover (the
// settings are read once per process); skipped in the shared test process.
TEST(MultilingualGateProcess, QuietChunksAreSkippedAfterTheHangover) {
  const char* threshold = getenv("SONVEIL_VAD_RMS_THRESHOLD");
  if (threshold == nullptr || std::strcmp(threshold, "0.01") != 0) GTEST_SKIP() << "needs its own process";
  ASSERT_FLOAT_EQ(MultilingualEnvironment::vadRmsThreshold(), 0.01f);
  ASSERT_EQ(MultilingualEnvironment::vadHangoverChunks(), 2);

  LoadedEngine loaded;
  // Speech, three quiet chunks, speech: the first quiet chunk is still decoded, the next two
  // are skipped (their frames still count on the time line), and the encoder never sees them.
  PredictionLog log(*loaded.engine);
  loaded.engine->process(std::span<const float>(loaded.audio({1, 0, 0, 0, 1})));
  const Manager::FinishResult result = loaded.engine->finishWithTokenTimings();
  EXPECT_EQ(result.text, "five zero five two");
  EXPECT_EQ(timingPairs(result.timings),
            (Timings{{"\u2581five", 0.08}, {"\u2581zero", 0.24}, {"\u2581five", 1.36}, {"\u2581two", 1.52}}));
  EXPECT_EQ(loaded.engine->statistics().vadSkipCount, 2);
  EXPECT_EQ(loaded.engine->statistics().chunkCount, 5);
  EXPECT_EQ(log.count("encoder"), 3);
  EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 3);
}

TEST(MultilingualGateProcess, WithoutAThresholdNothingIsSkipped) {
  if (getenv("SONVEIL_VAD_RMS_THRESHOLD") != nullptr) GTEST_SKIP() << "the shared process runs without a gate";
  LoadedEngine loaded;
  loaded.engine->process(std::span<const float>(loaded.audio({0, 0, 0})));
  EXPECT_EQ(loaded.engine->statistics().vadSkipCount, 0);
  EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 0);
  loaded.engine->finish();
  EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 3);
}

}  // namespace multilingual_gate_test
}  // namespace
}  // namespace sonveil::testing
