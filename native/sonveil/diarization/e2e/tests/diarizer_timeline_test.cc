#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/diarizer_timeline.h"

namespace sonveil {
namespace {
namespace diarizer_timeline_test {

struct Seg {
  std::int64_t slot, start, end;
  float activity;
};

void expectSegments(const std::vector<DiarizerSegment>& got, const std::vector<Seg>& want, bool finalized) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].speakerIndex, want[i].slot);
    EXPECT_EQ(got[i].startFrame, want[i].start);
    EXPECT_EQ(got[i].endFrame, want[i].end);
    EXPECT_NEAR(got[i].activity, want[i].activity, 1e-6);
    EXPECT_EQ(got[i].isFinalized, finalized);
  }
}

DiarizerTimelineConfig oneSlot() { return DiarizerTimelineConfig::defaults(1, 0.08f); }

struct Chunk {
  std::vector<float> finalized, tentative;
};

TEST(DiarizerTimelineTest, SegmentationExamples) {
  struct Case {
    const char* name;
    DiarizerTimelineConfig config;
    std::vector<Chunk> chunks;
    std::vector<Seg> finalized;  // of every update, in order
    std::vector<Seg> tentative;  // of the last update
    std::int64_t cursor;
    size_t speakers;
  };
  auto with = [](auto change) {
    DiarizerTimelineConfig c = oneSlot();
    change(c);
    return c;
  };
  const float nan = NAN;
  const std::vector<Case> cases{
      {"open run at the end", oneSlot(), {{{0.2f, 0.7f, 0.8f, 0.3f, 0.9f}, {}}}, {{0, 1, 3, 0.75f}}, {{0, 4, 5, 0.9f}},
       5, 1},
      {"thresholds are strict to start, inclusive to stay", oneSlot(), {{{0.5f, 0.6f, 0.5f, 0.4f}, {}}},
       {{0, 1, 3, 0.55f}}, {}, 4, 1},
      {"NaN ends a run and never starts one", oneSlot(), {{{nan, 0.9f, nan, 0.9f, 0.9f, 0.1f}, {}}},
       {{0, 1, 2, 0.9f}, {0, 3, 5, 0.9f}}, {}, 6, 1},
      {"a gap is bridged across chunks", with([](auto& c) { c.minFramesOff = 2; }), {{{0.9f, 0.1f}, {}}, {{0.9f}, {}}},
       {}, {{0, 0, 3, 0.9f}}, 3, 1},
      {"a short run is dropped", with([](auto& c) { c.minFramesOn = 2; }), {{{0.9f, 0.1f, 0.1f}, {}}}, {}, {}, 3, 0},
      {"pads reach below frame 0", with([](auto& c) { c.onsetPadFrames = c.offsetPadFrames = 1; }),
       {{{0.9f, 0.9f, 0.1f}, {}}}, {}, {{0, -1, 3, 0.9f}}, 3, 1},
      {"tentative rows follow the cursor", oneSlot(), {{{0.9f, 0.1f}, {0.9f, 0.8f}}}, {{0, 0, 1, 0.9f}},
       {{0, 2, 4, 0.85f}}, 2, 1},
      {"slots are emitted in order", DiarizerTimelineConfig::defaults(2, 0.08f),
       {{{0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f}, {}}}, {{0, 0, 1, 0.9f}, {1, 0, 2, 0.9f}}, {}, 3, 2},
      {"segments without stored speakers", with([](auto& c) { c.storeSegments = false; }),
       {{{0.2f, 0.7f, 0.8f, 0.3f, 0.9f}, {}}}, {{0, 1, 3, 0.75f}}, {{0, 4, 5, 0.9f}}, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiarizerTimeline timeline(c.config);
    std::vector<DiarizerSegment> finalized;
    std::optional<DiarizerTimelineUpdate> last;
    for (const Chunk& chunk : c.chunks) {
      last = timeline.addPredictions(chunk.finalized, chunk.tentative);
      finalized.insert(finalized.end(), last->finalizedSegments.begin(), last->finalizedSegments.end());
    }
    expectSegments(finalized, c.finalized, true);
    expectSegments(last->tentativeSegments, c.tentative, false);
    EXPECT_EQ(timeline.numFinalizedFrames(), c.cursor);
    EXPECT_EQ(timeline.speakers().size(), c.speakers);
    EXPECT_EQ(timeline.hasSegments(), c.speakers > 0);
  }
}

TEST(DiarizerTimelineTest, SpeakerRecordsAndFinalize) {
  DiarizerTimeline timeline(oneSlot());
  timeline.addPredictions({0.2f, 0.7f, 0.8f, 0.3f, 0.9f}, {});
  const DiarizerSpeakerPtr speaker = timeline.speakers().at(0);
  EXPECT_EQ(speaker->finalizedSegmentCount(), 1);
  EXPECT_EQ(speaker->tentativeSegmentCount(), 1);

  timeline.finalize();
  EXPECT_EQ(timeline.numFinalizedFrames(), 5);
  ASSERT_EQ(speaker->finalizedSegmentCount(), 2);
  EXPECT_EQ(speaker->tentativeSegmentCount(), 0);
  EXPECT_FALSE(speaker->finalizedSegments()[1].isFinalized);

  // A new chunk clears the tentative lists that the previous one filled.
  DiarizerTimeline other(oneSlot());
  other.addPredictions({0.9f}, {});
  other.addPredictions({0.1f}, {});
  EXPECT_EQ(other.speakers().at(0)->tentativeSegmentCount(), 0);
  EXPECT_EQ(other.speakers().at(0)->finalizedSegmentCount(), 1);
}

TEST(DiarizerTimelineTest, MisalignedCountsChangeNothing) {
  DiarizerTimeline timeline(DiarizerTimelineConfig::defaults(2, 0.08f));
  timeline.addPredictions({0.9f, 0.1f}, {0.9f, 0.1f});
  const auto before = timeline.takeSnapshot();
  try {
    timeline.addPredictions(std::vector<float>(7, 0.9f), {});
    FAIL();
  } catch (const DiarizerTimelineError& e) {
    EXPECT_EQ(e.errorCase(), DiarizerTimelineError::Case::misalignedFinalizedPredictions);
    EXPECT_STREQ(e.what(), "The number of finalized predictions (7) isn't a multiple of the speaker count (2).");
  }
  EXPECT_THROW(timeline.addPredictions({}, {0.9f}), DiarizerTimelineError);
  EXPECT_THROW(timeline.rebuild({0.1f}, {}, false, true), DiarizerTimelineError);
  const auto after = timeline.takeSnapshot();
  EXPECT_EQ(after.finalizedPredictions, before.finalizedPredictions);
  EXPECT_EQ(after.tentativePredictions, before.tentativePredictions);
  EXPECT_EQ(after.numFinalizedFrames, 1);
  EXPECT_EQ(after.scratches, before.scratches);
  EXPECT_EQ(timeline.speakers().at(0)->tentativeSegmentCount(), 1);
}

TEST(DiarizerTimelineTest, StorageLimitAndQueries) {
  auto config = oneSlot();
  config.maxStoredFrames = 2;
  DiarizerTimeline timeline(config);
  timeline.addPredictions({0.1f, 0.2f, 0.3f}, {});
  timeline.addPredictions({0.4f, 0.5f}, {0.6f});
  EXPECT_EQ(timeline.finalizedPredictions(), (std::vector<float>{0.4f, 0.5f}));
  EXPECT_EQ(timeline.numFinalizedFrames(), 5);
  EXPECT_TRUE(std::isnan(timeline.probability(0, 2)));
  EXPECT_EQ(timeline.probability(0, 4), 0.5f);
  EXPECT_TRUE(std::isnan(timeline.probability(0, 5)));
  EXPECT_TRUE(std::isnan(timeline.probability(1, 4)));
  EXPECT_TRUE(std::isnan(timeline.probability(-1, 4)));
  EXPECT_EQ(timeline.tentativeProbability(0, 5), 0.6f);
  EXPECT_TRUE(std::isnan(timeline.tentativeProbability(0, 4)));
  EXPECT_FLOAT_EQ(timeline.duration(), 0.48f);

  config.maxStoredFrames = 0;
  DiarizerTimeline none(config);
  const auto update = none.addPredictions({0.9f, 0.9f, 0.1f}, {0.9f});
  EXPECT_TRUE(none.finalizedPredictions().empty());
  EXPECT_TRUE(std::isnan(none.probability(0, 0)));
  EXPECT_EQ(update.finalizedSegments.size(), 1u);
  none.finalize();
  EXPECT_TRUE(none.finalizedPredictions().empty());
  EXPECT_EQ(none.numFinalizedFrames(), 4);
}

// Segmenting the same frames in chunks of any size gives the same finalized segments as one
// rebuild of all frames: the scratch state carries everything across chunk borders.
TEST(DiarizerTimelineTest, ChunkingDoesNotChangeSegments) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  for (int trial = 0; trial < 20; ++trial) {
    auto config = DiarizerTimelineConfig::defaults(3, 0.08f);
    config.onsetThreshold = 0.6f;
    config.offsetThreshold = 0.4f;
    config.onsetPadFrames = trial % 3;
    config.offsetPadFrames = (trial / 3) % 3;
    config.minFramesOn = trial % 4;
    config.minFramesOff = (trial / 2) % 5;
    std::vector<float> all(3 * 200);
    for (float& p : all) p = uniform(random) < 0.5f ? uniform(random) * 0.5f : 0.5f + uniform(random) * 0.5f;

    DiarizerTimeline whole(config);
    whole.rebuild(all, {}, false, true);
    for (size_t step : {size_t{1}, size_t{3}, size_t{200}}) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " step " << step);
      DiarizerTimeline chunked(config);
      for (size_t frame = 0; frame < 200; frame += step) {
        const size_t end = std::min<size_t>(200, frame + step);
        chunked.addPredictions(std::vector<float>(all.begin() + 3 * frame, all.begin() + 3 * end), {});
      }
      chunked.finalize();
      const auto want = whole.speakers();
      const auto got = chunked.speakers();
      ASSERT_EQ(got.size(), want.size());
      for (const auto& [slot, speaker] : want) {
        EXPECT_EQ(got.at(slot)->finalizedSegments(), speaker->finalizedSegments()) << "slot " << slot;
      }
    }
  }
}

TEST(DiarizerTimelineTest, SnapshotsStayConsistentUnderConcurrentWrites) {
  DiarizerTimeline timeline(DiarizerTimelineConfig::defaults(2, 0.08f));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      const float p = (i / 7) % 2 ? 0.9f : 0.1f;
      timeline.addPredictions({p, 1.0f - p, p, 1.0f - p}, {p, p});
    }
    done = true;
  });
  int checks = 0;
  while (!done || checks == 0) {
    const auto snapshot = timeline.takeSnapshot();
    ASSERT_EQ(static_cast<std::int64_t>(snapshot.finalizedPredictions.size()), snapshot.numFinalizedFrames * 2);
    for (const auto& [slot, speaker] : snapshot.speakers) {
      ASSERT_EQ(speaker.index, slot);
      for (const auto& s : speaker.finalizedSegments) ASSERT_LE(s.endFrame, snapshot.numFinalizedFrames);
    }
    for (const auto& [slot, speaker] : timeline.speakers()) (void)speaker->numSpeechFrames();
    ++checks;
  }
  writer.join();
  EXPECT_EQ(timeline.numFinalizedFrames(), 4000);
}

}  // namespace diarizer_timeline_test
}  // namespace
}  // namespace sonveil
