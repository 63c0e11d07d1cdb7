#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/nemotron3_state_updater.h"
#include "sonveil/diarization/e2e/nemotron3_state_updater_internal.h"
#include "sonveil/diarization/e2e/speaker_cache_selection.h"

namespace sonveil {
namespace {
namespace nemotron3_state_updater_test {

// One model run's outputs for a full window: predictions of every packed row with speaker 0
// at `p`, and chunk embeddings whose rows carry their frame number.
struct ModelRun {
  std::vector<float> preds, hires, embs;
};

ModelRun fullRun(const Nemotron3Config& c, float p, float firstFrame = 0.0f) {
  ModelRun r;
  const std::int64_t rows = c.packedFrames();
  r.preds.assign(static_cast<size_t>(rows * 8), 0.05f);
  for (std::int64_t i = 0; i < rows; ++i) r.preds[i * 8] = p;
  for (std::int64_t i = 0; i < rows; ++i)
    for (int u = 0; u < 8; ++u) r.hires.insert(r.hires.end(), r.preds.begin() + i * 8, r.preds.begin() + i * 8 + 8);
  r.embs.assign(static_cast<size_t>(c.chunkEncFrames() * 512), 0.0f);
  for (std::int64_t f = 0; f < c.chunkEncFrames(); ++f)
    std::fill_n(r.embs.begin() + f * 512, 512, firstFrame + static_cast<float>(f));
  return r;
}

TEST(Nemotron3StateUpdaterTest, FastPresetFifo) {
  const Nemotron3Config& fast = Nemotron3Config::fast();
  const Nemotron3StateUpdater updater(fast, std::vector<float>(512, -1.0f));
  Nemotron3StreamingState state(fast);
  const std::vector<std::int64_t> fifo{9, 18, 27, 36, 5};
  for (size_t chunk = 0; chunk < fifo.size(); ++chunk) {
    const ModelRun run = fullRun(fast, 0.9f, static_cast<float>(chunk * 100));
    const auto result = updater.update(state, run.embs, fast.chunkEncFrames(), run.preds, run.hires, 0, 4);
    EXPECT_EQ(result.frameCount, 72);
    EXPECT_EQ(result.probabilities.size(), 72u * 8);
    EXPECT_EQ(state.fifoLength, fifo[chunk]);
  }
  EXPECT_EQ(state.spkcacheLength, 40);
  EXPECT_FALSE(state.spkcacheCompressed);
  // The oldest frames went to the cache: chunk 0's frames 0-8, then chunk 1's.
  EXPECT_EQ(state.spkcache[0], 0.0f);
  EXPECT_EQ(state.spkcache[9 * 512], 100.0f);
  EXPECT_EQ(state.fifo[0], 404.0f);  // chunk 4, frame 4
  EXPECT_EQ(state.fifo[5 * 512], 0.0f);
}

TEST(Nemotron3StateUpdaterTest, LowPresetFirstPop) {
  const Nemotron3Config& low = Nemotron3Config::low();
  const Nemotron3StateUpdater updater(low, std::vector<float>(512, -1.0f));
  Nemotron3StreamingState state(low);
  for (int chunk = 0; chunk < 30; ++chunk) {
    const ModelRun run = fullRun(low, 0.9f);
    updater.update(state, run.embs, low.chunkEncFrames(), run.preds, run.hires, 0, 4);
    if (chunk < 29) {
      EXPECT_EQ(state.spkcacheLength, 0);
    }
  }
  // 29 chunks fill 261 frames; the 30th would make 270: 222 move.
  EXPECT_EQ(state.spkcacheLength, 222);
  EXPECT_EQ(state.fifoLength, 48);
}

TEST(Nemotron3StateUpdaterTest, ChunkWithoutCoreMovesTheWholeFifo) {
  const Nemotron3Config& low = Nemotron3Config::low();
  const Nemotron3StateUpdater updater(low, std::vector<float>(512, -1.0f));
  Nemotron3StreamingState state(low);
  ModelRun run = fullRun(low, 0.9f);
  updater.update(state, run.embs, 13, run.preds, run.hires, 0, 4);
  ASSERT_EQ(state.fifoLength, 9);
  const auto result = updater.update(state, run.embs, 0, run.preds, run.hires, 0, 4);
  EXPECT_EQ(result.frameCount, 0);
  EXPECT_TRUE(result.probabilities.empty());
  EXPECT_EQ(state.fifoLength, 0);
  EXPECT_EQ(state.spkcacheLength, 9);

  // A window whose own core is shorter than the model's count contributes only that core.
  const auto capped = updater.update(state, run.embs, 13, run.preds, run.hires, 0, 3, 9);
  EXPECT_EQ(capped.frameCount, 72);
  EXPECT_EQ(state.fifoLength, 9);
}

TEST(Nemotron3StateUpdaterTest, CompressionKeepsSpeakersAndSilenceSlots) {
  // Cache of 16 (one silence slot per speaker, share 1); 20 frames to compress.
  Nemotron3Config config(1, 0, 0, 4, 16, 4, "m.mlmodelc");
  const Nemotron3StateUpdater updater(config, std::vector<float>(512, -1.0f));
  const std::int64_t frames = 20;
  std::vector<float> preds(frames * 8, 0.0f);
  std::vector<float> embs(frames * 512);
  for (std::int64_t f = 0; f < frames; ++f) std::fill_n(embs.begin() + f * 512, 512, static_cast<float>(f));
  // Speaker 0 alone in frames 0-5, speaker 5 alone in frame 9; speaker 3 never above 0.5.
  for (std::int64_t f = 0; f < frames; ++f) preds[f * 8 + 3] = 0.4f;
  for (std::int64_t f : {0, 1, 2, 3, 4, 5}) preds[f * 8] = 0.9f;
  preds[9 * 8 + 5] = 0.9f;
  std::vector<float> cache, cachePreds;
  Nemotron3StateUpdaterSteps::compressSpkcache(updater, embs, preds, frames, cache, cachePreds);
  ASSERT_EQ(cache.size(), 16u * 512);
  // Slots by speaker: speaker 0's best frames (the earliest among equals) then its silence
  // slot, speaker 5's frame and silence, every other speaker a silence slot only.
  std::vector<float> firsts;
  for (int slot = 0; slot < 16; ++slot) firsts.push_back(cache[slot * 512]);
  const std::vector<float> expected{0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, 9, -1, -1, -1, -1};
  EXPECT_EQ(firsts, expected);
  EXPECT_EQ(cachePreds[0], 0.9f);
  EXPECT_EQ(cachePreds[6 * 8], 0.0f);

  // Equal scores everywhere: the smallest flat indices, speaker 0's frames, come first.
  const std::vector<float> equal(3 * 2, 1.0f);
  const auto selection = speaker_cache::topKIndices(equal, 3, 2, 2, 0, 99999);
  EXPECT_EQ(selection.indices, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(selection.isDisabled, (std::vector<bool>{false, false}));
}

}  // namespace nemotron3_state_updater_test
}  // namespace
}  // namespace sonveil
