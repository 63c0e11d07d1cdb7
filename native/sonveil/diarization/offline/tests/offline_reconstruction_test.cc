#include "sonveil/diarization/offline/offline_reconstruction.h"

#include <gtest/gtest.h>

#include "sonveil/diarization/offline/offline_reconstruction_internal.h"

namespace sonveil {
namespace {
namespace offline_reconstruction_test {

// One window of `frames` frames at offset 0 with `slots` slots; slot weights filled by the test.
SegmentationOutput oneWindow(int frames, int slots, double frameDuration = 0.1) {
  SegmentationOutput out;
  out.numChunks = 1;
  out.numFrames = frames;
  out.numSpeakers = slots;
  out.chunkOffsets = {0.0};
  out.frameDuration = frameDuration;
  out.speakerWeights = {std::vector<std::vector<float>>(static_cast<std::size_t>(frames),
                                                        std::vector<float>(static_cast<std::size_t>(slots), 0.0f))};
  return out;
}

TimedSpeakerSegment seg(const std::string& id, float start, float end, float quality = 1.0f) {
  return TimedSpeakerSegment(id, {}, start, end, quality);
}

TEST(OfflineReconstruction, EmptyInputsGiveNoSegments) {
  OfflineReconstruction r(OfflineDiarizerConfig::defaults());
  SegmentationOutput none;
  EXPECT_TRUE(r.buildSegments(none, {}, {}).empty());
  SegmentationOutput zeroDuration = oneWindow(10, 1, 0.0);
  EXPECT_TRUE(r.buildSegments(zeroDuration, {{0}}, {}).empty());
}

TEST(OfflineReconstruction, SingleSpeakerSpanAndShortSpanDropped) {
  OfflineReconstruction r(OfflineDiarizerConfig::defaults());
  SegmentationOutput s = oneWindow(100, 1);
  for (int f = 10; f < 80; ++f) s.speakerWeights[0][static_cast<std::size_t>(f)][0] = 0.9f;
  const auto segments = r.buildSegments(s, {{0}}, {});
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].speakerId, "S1");
  EXPECT_FLOAT_EQ(segments[0].startTimeSeconds, 1.0f);
  EXPECT_FLOAT_EQ(segments[0].endTimeSeconds, 8.0f);
  EXPECT_NEAR(segments[0].qualityScore, 0.9f, 1e-6);
  EXPECT_TRUE(segments[0].embedding.empty());

  SegmentationOutput shortSpan = oneWindow(100, 1);
  for (int f = 10; f < 15; ++f) shortSpan.speakerWeights[0][static_cast<std::size_t>(f)][0] = 0.9f;
  EXPECT_TRUE(r.buildSegments(shortSpan, {{0}}, {}).empty());
}

TEST(OfflineReconstruction, SpeakerCountRoundsHalfToEvenAndStrongestClustersWin) {
  // Three slots on three clusters; the frame's weight sum decides how many clusters it keeps.
  OfflineDiarizerConfig config = OfflineDiarizerConfig::defaults();
  config.embedding.minSegmentDurationSeconds = 0.0;
  config.postProcessing.exclusiveSegments = false;
  OfflineReconstruction r(config);
  const std::vector<std::vector<double>> centroids = {{1, 0}, {0, 1}, {1, 1}};
  struct Case {
    std::vector<float> weights;
    std::vector<std::string> speakers;
  };
  const std::vector<Case> cases = {
      {{0.5f, 0.75f, 0.25f}, {"S1", "S2"}},  // 1.5 → 2: the two strongest
      {{1.0f, 1.0f, 0.5f}, {"S1", "S2"}},    // 2.5 → 2
      {{0.49f, 0.0f, 0.0f}, {}},             // 0.49 → 0
      {{0.5f, 0.5f, 0.0f}, {"S1"}},          // equal sums in a one-speaker frame: lower index
      {{0.3f, 0.3f, 0.4f}, {"S3"}},        // 1.0 → the strongest cluster
  };
  for (const Case& c : cases) {
    SegmentationOutput s = oneWindow(20, 3);
    for (auto& frame : s.speakerWeights[0]) frame = c.weights;
    const auto segments = r.buildSegments(s, {{0, 1, 2}}, centroids);
    std::vector<std::string> speakers;
    for (const auto& segment : segments) speakers.push_back(segment.speakerId);
    std::sort(speakers.begin(), speakers.end());
    EXPECT_EQ(speakers, c.speakers);
  }

  // Two clusters cap the count: 2.9 gives 2; unmapped slots count toward the sum only.
  SegmentationOutput s = oneWindow(20, 3);
  for (auto& frame : s.speakerWeights[0]) frame = {1.0f, 0.9f, 1.0f};
  const auto capped = r.buildSegments(s, {{0, -2, 1}}, {{1, 0}, {0, 1}});
  ASSERT_EQ(capped.size(), 2u);
  EXPECT_EQ(capped[0].embedding, (std::vector<float>{1, 0}));
}

TEST(OfflineReconstruction, MergeAndExclusiveMode) {
  OfflineReconstruction r(OfflineDiarizerConfig::defaults());
  auto merged = OfflineReconstructionSteps::mergeSegments(r, {seg("S1", 0, 2, 1.0f), seg("S1", 2.05f, 4, 0.5f)}, 0.1);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_FLOAT_EQ(merged[0].endTimeSeconds, 4.0f);
  EXPECT_NEAR(merged[0].qualityScore, (2.0 * 1.0 + 1.95 * 0.5) / 3.95, 1e-6);
  EXPECT_EQ(OfflineReconstructionSteps::mergeSegments(r, {seg("S1", 0, 2), seg("S1", 2.2f, 4)}, 0.1).size(), 2u);
  EXPECT_EQ(OfflineReconstructionSteps::mergeSegments(r, {seg("S1", 0, 2), seg("S2", 2.01f, 3), seg("S1", 2.05f, 4)}, 0.1).size(), 3u);

  const auto exclusive = OfflineReconstructionSteps::excludeOverlaps(r, {seg("S1", 0, 10), seg("S2", 8, 12)});
  ASSERT_EQ(exclusive.size(), 2u);
  EXPECT_FLOAT_EQ(exclusive[1].startTimeSeconds, 10.0f);
  EXPECT_FLOAT_EQ(exclusive[1].endTimeSeconds, 12.0f);
  EXPECT_FLOAT_EQ(exclusive[1].qualityScore, 0.5f);
  EXPECT_EQ(OfflineReconstructionSteps::excludeOverlaps(r, {seg("S1", 0, 10), seg("S2", 8, 10.5f)}).size(), 1u);
}

TEST(OfflineReconstruction, SpeakerDatabaseAveragesPerSpeaker) {
  OfflineReconstruction r(OfflineDiarizerConfig::defaults());
  const auto db = r.buildSpeakerDatabase({TimedSpeakerSegment("S1", {1, 2}, 0, 1, 1),
                                          TimedSpeakerSegment("S2", {3, 3}, 1, 2, 1),
                                          TimedSpeakerSegment("S1", {1, 2}, 2, 3, 1)});
  ASSERT_EQ(db.size(), 2u);
  EXPECT_EQ(db.at("S1"), (std::vector<float>{1, 2}));
  EXPECT_EQ(db.at("S2"), (std::vector<float>{3, 3}));
}

TEST(ZeroVoteReembedder, RunsAndAssignment) {
  // Frames 0-2 (0.3 s) and 5-9 (0.5 s) have one speaker and no cluster activation.
  std::vector<int> counts = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
  std::vector<std::vector<double>> sums(10, {0.0, 0.0});
  sums[4] = {0.5, 0.0};
  const auto runs = ZeroVoteReembedder::detectRuns(counts, sums, 0.1, 0.4);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::pair<int64_t, int64_t>{5, 10}));

  const auto a = ZeroVoteReembedder::assignment({0.0, 1.0}, {{1, 0}, {0, 2}});
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->index, 1);
  EXPECT_FALSE(ZeroVoteReembedder::assignment({1.0, 0.0, 0.0}, {{1, 0}}).has_value());
  EXPECT_FALSE(ZeroVoteReembedder::assignment({1.0, 0.0}, {{0, 0}}).has_value());
}

TEST(OfflineReconstruction, ZeroVoteRunOfferedToSpanEmbedder) {
  OfflineDiarizerConfig config = OfflineDiarizerConfig::defaults();
  config.zeroVoteReembed.enabled = true;
  config.embedding.minSegmentDurationSeconds = 0.0;
  OfflineReconstruction r(config);
  // Slot 0 speaks over the whole window but is mapped to no cluster: a zero-vote stretch.
  SegmentationOutput s = oneWindow(20, 2);
  for (auto& frame : s.speakerWeights[0]) frame = {1.0f, 0.0f};
  std::vector<std::pair<double, double>> asked;
  const auto segments = r.buildSegments(s, {{-2, 0}}, {{1, 0}, {0, 1}}, [&](double a, double b) {
    asked.emplace_back(a, b);
    return std::optional<std::vector<float>>(std::vector<float>{0.1f, 0.9f});
  });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_DOUBLE_EQ(asked[0].first, 0.0);
  EXPECT_NEAR(asked[0].second, 2.0, 1e-9);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].speakerId, "S2");

  // An embedder that fails keeps the tie-break cluster 0.
  const auto kept = r.buildSegments(s, {{-2, 0}}, {{1, 0}, {0, 1}},
                                    [](double, double) { return std::optional<std::vector<float>>(); });
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].speakerId, "S1");
}

}  // namespace offline_reconstruction_test
}  // namespace
}  // namespace sonveil
