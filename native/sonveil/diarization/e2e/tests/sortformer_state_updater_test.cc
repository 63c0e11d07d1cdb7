#include <cmath>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/sortformer_state_updater.h"
#include "sonveil/diarization/e2e/sortformer_state_updater_internal.h"
#include "sonveil/diarization/e2e/speaker_cache_selection.h"

namespace sonveil {
namespace {
namespace sortformer_state_updater_test {

// A cache of 12 slots (one silence slot per speaker) over 2-value embeddings.
SortformerConfig smallCache() {
  SortformerConfig::Tunables t;
  t.spkcacheLen = 12;
  t.spkcacheSilFramesPerSpk = 1;  // budget 2: strong 1, weak 3, minPos 1
  SortformerConfig config(t);
  config.preEncoderDims = 2;
  return config;
}

TEST(SortformerStateUpdaterTest, ScoresAreLogProbabilityOfOneSpeakerAlone) {
  const SortformerStateUpdater updater(smallCache());
  const std::vector<float> preds{0.9f, 0.1f, 0.0f, 0.6f};
  const auto scores = SortformerStateUpdaterSteps::getLogPredScores(updater, preds, 1);
  const double common = std::log(0.25) + std::log(0.9) + std::log(1.0) + std::log(0.4);
  EXPECT_NEAR(scores[0], std::log(0.9) - std::log(0.25) + std::log(2.0) + common, 1e-5);
  EXPECT_NEAR(scores[1], std::log(0.25) - std::log(0.9) + std::log(2.0) + common, 1e-5);
  EXPECT_NEAR(scores[3], std::log(0.6) - std::log(0.4) + std::log(2.0) + common, 1e-5);
}

TEST(SortformerStateUpdaterTest, CompressionKeepsEachSpeakersBestFrames) {
  const SortformerConfig config = smallCache();
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  // 14 frames: speaker 0 talks alone in frames 0-4 and 12, speaker 1 in 6-7, speaker 3 in 13;
  // speaker 2 never rises above 0.3; the rest is quiet.
  const std::int64_t frames = 14;
  std::vector<float> preds(frames * 4, 0.1f);
  for (std::int64_t f = 0; f < frames; ++f) preds[f * 4 + 2] = 0.3f;
  for (std::int64_t f : {0, 1, 2, 3, 4, 12}) preds[f * 4 + 0] = 0.9f;
  for (std::int64_t f : {6, 7}) preds[f * 4 + 1] = 0.9f;
  preds[13 * 4 + 3] = 0.9f;
  for (std::int64_t f = 0; f < frames; ++f) {
    state.spkcache.push_back(static_cast<float>(f));
    state.spkcache.push_back(static_cast<float>(f) + 0.5f);
  }
  state.spkcacheLength = frames;
  state.spkcachePreds = preds;
  state.meanSilenceEmbedding = {-1.0f, -2.0f};

  SortformerStateUpdaterSteps::compressSpkcache(updater, state);
  ASSERT_EQ(state.spkcacheLength, 12);
  // The newest frame 12 takes speaker 0's strong boost; the weak boost goes to the earliest of
  // the equal frames (0, 1), so of 2, 3 and 4 the last one is dropped.
  const std::vector<float> silence{-1.0f, -2.0f};
  const std::vector<int> expected{0, 1, 2, 3, 12, -1, 6, 7, -1, -1, 13, -1};  // -1: silence slot
  ASSERT_EQ(state.spkcache.size(), 24u);
  for (size_t slot = 0; slot < expected.size(); ++slot) {
    SCOPED_TRACE(slot);
    const float first = state.spkcache[2 * slot];
    if (expected[slot] < 0) {
      EXPECT_EQ(first, -1.0f);
      EXPECT_EQ(state.spkcache[2 * slot + 1], -2.0f);
      for (int s = 0; s < 4; ++s) EXPECT_EQ((*state.spkcachePreds)[slot * 4 + s], 0.0f);
    } else {
      EXPECT_EQ(first, static_cast<float>(expected[slot]));
      EXPECT_EQ((*state.spkcachePreds)[slot * 4], preds[expected[slot] * 4]);
    }
  }
}

TEST(SortformerStateUpdaterTest, SelectionHelpers) {
  // Disabling: p <= 0.5 always; non-positive scores once the speaker has minPos positive ones.
  std::vector<float> scores{1.0f, -1.0f, -0.5f, 2.0f, 0.0f, 0.3f};
  const std::vector<float> preds{0.9f, 0.9f, 0.9f, 0.4f, 0.9f, 0.9f};  // 3 frames, 2 speakers
  speaker_cache::disableLowScores(preds, scores, 3, 2, 1);
  const float inf = INFINITY;
  EXPECT_EQ(scores, (std::vector<float>{1.0f, -inf, -inf, -inf, -inf, 0.3f}));

  // Equal scores: the earlier frame is boosted.
  std::vector<float> equal{0.5f, 0.5f, 0.5f};
  speaker_cache::boostTopKScores(equal, 3, 1, 2, 1.0f);
  EXPECT_FLOAT_EQ(equal[0], 0.5f + std::log(2.0f));
  EXPECT_FLOAT_EQ(equal[1], 0.5f + std::log(2.0f));
  EXPECT_EQ(equal[2], 0.5f);

  // 2 real frames + 1 silence row, 2 speakers, 5 slots: speaker 1's frame is -inf, so one
  // slot stays unfilled and comes last.
  const std::vector<float> s{0.1f, -inf, 0.2f, -inf, inf, inf};
  const auto sel = speaker_cache::topKIndices(s, 3, 2, 5, 1, 99999);
  EXPECT_EQ(sel.indices, (std::vector<std::int64_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(sel.isDisabled, (std::vector<bool>{false, false, true, true, true}));
}

// Rows for one call: cache and FIFO rows, then the chunk's rows, speaker 0 at `p`.
std::vector<float> callPreds(std::int64_t rows, float p) {
  std::vector<float> out(static_cast<size_t>(rows * 4), 0.05f);
  for (std::int64_t r = 0; r < rows; ++r) out[r * 4] = p;
  return out;
}

TEST(SortformerStateUpdaterTest, DefaultPresetOverflowsOnTheSeventhChunk) {
  const SortformerConfig& config = SortformerConfig::defaults();
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  for (int call = 0; call < 7; ++call) {
    const std::int64_t left = call == 0 ? 0 : 1;
    const std::int64_t frames = left + 6 + 7;
    std::vector<float> chunk(static_cast<size_t>(frames * 512), static_cast<float>(call));
    const auto result = updater.streamingUpdate(state, chunk, callPreds(state.spkcacheLength + state.fifoLength + frames, 0.9f),
                                                left, 7);
    EXPECT_EQ(result.confirmedFrameCount(), 6);
    EXPECT_EQ(result.tentativeFrameCount(), 7);
    if (call == 0) {
      EXPECT_EQ(*state.fifoPreds, result.confirmed);
    }
  }
  EXPECT_EQ(state.fifoLength, 11);
  EXPECT_EQ(state.spkcacheLength, 31);
  EXPECT_EQ(state.fifo.size(), 11u * 512);
  EXPECT_EQ(state.spkcache.size(), 31u * 512);
  EXPECT_EQ(state.fifoPreds->size(), 11u * 4);
  EXPECT_FALSE(state.spkcachePreds.has_value());
  EXPECT_EQ(state.spkcache.front(), 0.0f);  // the oldest frames moved first
  EXPECT_EQ(state.fifo.back(), 6.0f);
}

TEST(SortformerStateUpdaterTest, HighContextCompressesOnItsFirstChunk) {
  const SortformerConfig& config = SortformerConfig::highContextV2();
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  const std::int64_t frames = 340 + 40;
  std::vector<float> chunk(static_cast<size_t>(frames * 512), 0.25f);
  updater.streamingUpdate(state, chunk, callPreds(frames, 0.9f), 0, 40);
  EXPECT_EQ(state.fifoLength, 0);
  EXPECT_TRUE(state.fifo.empty());
  EXPECT_EQ(state.spkcacheLength, 188);
  ASSERT_TRUE(state.spkcachePreds.has_value());
  EXPECT_EQ(state.spkcachePreds->size(), 188u * 4);
}

// The first compression takes the cache frames' probabilities from the model's cache rows of
// that call; the silence mean averages frames whose refreshed FIFO probabilities are quiet.
TEST(SortformerStateUpdaterTest, FirstCompressionUsesTheModelsCacheRows) {
  SortformerConfig::Tunables t;
  t.chunkLen = 2;
  t.chunkLeftContext = 0;
  t.chunkRightContext = 0;
  t.fifoLen = 2;
  t.spkcacheLen = 8;
  t.spkcacheUpdatePeriod = 2;
  t.spkcacheSilFramesPerSpk = 1;
  SortformerConfig config(t);
  config.preEncoderDims = 1;
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  int call = 0;
  while (!state.spkcachePreds) {
    ASSERT_LT(call, 10);
    const std::int64_t rows = state.spkcacheLength + state.fifoLength + 2;
    std::vector<float> preds = callPreds(rows, 0.2f);
    // The model now sees the cached frames as speaker 0 at 0.95 and the FIFO as silent.
    for (std::int64_t r = 0; r < state.spkcacheLength; ++r) preds[r * 4] = 0.95f;
    for (std::int64_t r = state.spkcacheLength; r < rows - 2; ++r) preds[r * 4] = 0.0f;
    const std::vector<float> chunk{static_cast<float>(2 * call), static_cast<float>(2 * call + 1)};
    updater.streamingUpdate(state, chunk, preds, 0, 0);
    ++call;
  }
  // Frames 0-7 were cached, 8-9 arrived in the overflowing call; the 0.95 rows win.
  EXPECT_EQ(state.spkcacheLength, 8);
  EXPECT_EQ((*state.spkcachePreds)[0], 0.95f);
  EXPECT_EQ(state.silenceFrameCount, 10);  // every frame left the FIFO silent
  EXPECT_FLOAT_EQ(state.meanSilenceEmbedding[0], 4.5f);
}

TEST(SortformerStateUpdaterTest, ShortInputsFailWithTheirTexts) {
  const SortformerConfig& config = SortformerConfig::defaults();
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  updater.streamingUpdate(state, std::vector<float>(13 * 512, 0.1f), callPreds(13, 0.9f), 0, 7);
  ASSERT_EQ(state.fifoLength, 6);
  const std::vector<float> chunk(14 * 512, 0.1f);
  auto expectFailure = [&](std::span<const float> c, std::span<const float> p, const std::string& text) {
    const auto before = state;
    try {
      updater.streamingUpdate(state, c, p, 1, 7);
      FAIL() << text;
    } catch (const SortformerError& e) {
      EXPECT_EQ(e.description(), text);
    }
    EXPECT_EQ(state.fifo, before.fifo);
    EXPECT_EQ(state.fifoLength, before.fifoLength);
    EXPECT_EQ(state.spkcacheLength, before.spkcacheLength);
  };
  expectFailure(chunk, callPreds(5, 0.9f),
                "Insufficient preds length: Not enough predictions for FIFO in streaming update: 24 > 20");
  expectFailure(std::vector<float>(3 * 512, 0.1f), callPreds(30, 0.9f),
                "Insufficient chunk length: Not enough chunk embeddings for streaming update: 4096 > 1536");
  expectFailure(chunk, callPreds(12, 0.9f),
                "Insufficient preds length: Not enough predictions for chunk in streaming update: 52 > 48");
  std::vector<float> oneShort = callPreds(20, 0.7f);
  oneShort.pop_back();
  expectFailure(chunk, oneShort,
                "Insufficient preds length: Not enough predictions for tentative predictions in streaming update: "
                "80 > 79");
  // Only the FIFO's refreshed probabilities changed.
  EXPECT_EQ((*state.fifoPreds)[0], 0.7f);
}

}  // namespace sortformer_state_updater_test
}  // namespace
}  // namespace sonveil
