#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/asr/parakeet/tests/chunk_fixture.h"

namespace sonveil {
namespace {
namespace chunk_layout_test {

using testing::FailingSampleSource;
using testing::levelAudio;
using testing::processorOver;
using Starts = std::vector<ChunkStartDecision>;

constexpr int64_t kChunk = 239360;
constexpr int64_t kStride = 207360;
constexpr float kLoud = 0.1f;

TEST(ChunkLayout, GeometryPerFlagAndVersion) {
  struct Case {
    bool mel;
    std::optional<AsrModelVersion> version;
    int64_t warmupFrames;
    ChunkGeometry expected;
  };
  const Case cases[] = {
      {true, AsrModelVersion::v2, 0, {238080, 206080, 1280, 0}},
      {false, AsrModelVersion::v3, 0, {239360, 207360, 0, 0}},
      {true, std::nullopt, 0, {238080, 206080, 1280, 0}},
      // A warm-up prefix only for the v3 family without mel context.
      {false, AsrModelVersion::brisk, 3, {239360, 207360, 0, 3840}},
      {true, AsrModelVersion::v3, 3, {238080, 206080, 1280, 0}},
      {false, AsrModelVersion::v2, 3, {239360, 207360, 0, 0}},
      {false, std::nullopt, 3, {239360, 207360, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version ? c.version->caseName() : "none") + (c.mel ? " mel" : ""));
    ChunkProcessor p = processorOver({});
    p.noMelWarmupPrefixFrames = c.warmupFrames;
    EXPECT_EQ(p.chunkLayout(c.mel, c.version), c.expected);
  }
}

TEST(ChunkLayout, OverlapIsHalfAShortChunkInWholeFrames) {
  ChunkProcessor p = processorOver({});
  EXPECT_EQ(p.overlapSamples(239360), 32000);
  EXPECT_EQ(p.overlapSamples(64000), 32000);
  EXPECT_EQ(p.overlapSamples(10000), 3840);  // min(5000, 32000) floored to frames
  EXPECT_EQ(p.overlapSamples(2559), 0);
  p.overlapSeconds = 0.5;
  EXPECT_EQ(p.overlapSamples(239360), 7680);
  p.overlapSeconds = std::numeric_limits<double>::infinity();
  EXPECT_THROW(p.overlapSamples(239360), std::invalid_argument);
}

TEST(ChunkLayout, RegularStarts) {
  auto starts = [](int64_t total, int64_t stride) {
    ChunkProcessor p = processorOver({});
    p.totalSamples = total;
    Starts out = p.regularChunkStarts(stride);
    std::vector<int64_t> positions;
    for (const auto& d : out) {
      EXPECT_FALSE(d.useWarmupPrefix);
      positions.push_back(d.start);
    }
    return positions;
  };
  EXPECT_EQ(starts(0, 206080), (std::vector<int64_t>{0}));
  EXPECT_EQ(starts(206080, 206080), (std::vector<int64_t>{0}));
  EXPECT_EQ(starts(206081, 206080), (std::vector<int64_t>{0, 206080}));
  EXPECT_EQ(starts(500000, 206080), (std::vector<int64_t>{0, 206080, 412160}));
}

TEST(ChunkLayout, SilenceAlignedStarts) {
  struct Case {
    const char* name;
    std::vector<float> audio;
    bool warmup;
    Starts expected;
    int64_t chunk = kChunk;
    int64_t stride = kStride;
  };
  const std::vector<Case> cases = {
      {"a short quiet gap near the target", levelAudio(300000, kLoud, {{190720, 193280, 0}}), false,
       {{0, false}, {192000, false}}},
      {"speech right after the gap wants a warm-up", levelAudio(300000, kLoud, {{190720, 193280, 0}}), true,
       {{0, false}, {192000, true}}},
      // Loud at the regular position and at the moved chunk's end: the regular position wins.
      {"loud on both sides", levelAudio(500000, kLoud, {{190720, 193280, 0}}), true,
       {{0, false}, {207360, false}, {414720, false}}},
      {"a long silence needs no warm-up", levelAudio(300000, kLoud, {{190720, 200000, 0}}), true,
       {{0, false}, {192000, false}}},
      {"only the narrow search finds a softer spot", levelAudio(300000, kLoud, {{203520, 206080, 0.05f}}), false,
       {{0, false}, {204800, false}}},
      {"all loud falls back to the regular position", levelAudio(300000, kLoud), false,
       {{0, false}, {207360, false}}},
      // Median 0: every candidate is quiet and ties keep the earliest frame. Targets advance
      // from the previous target, not from the chosen start.
      {"all zeros", levelAudio(500000, 0), true, {{0, false}, {143360, false}, {350720, false}}},
      {"no candidate after the previous start: progress guard", levelAudio(5000, kLoud), false,
       {{0, false}, {1280, false}, {2560, false}, {3840, false}}, 7680, 1280},
      {"not longer than the stride", levelAudio(kStride, kLoud), true, {{0, false}}},
      {"empty audio", {}, false, {{0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChunkProcessor p = processorOver(c.audio);
    EXPECT_EQ(p.silenceAlignedChunkStarts(c.chunk, c.stride, c.warmup), c.expected);
  }
}

TEST(ChunkLayout, BoundarySearchScoresAndUpperMedian) {
  // A rising ramp: every later window is louder, so the first frame is best.
  std::vector<float> ramp(10000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10000.0f;
  const ChunkProcessor p = processorOver(ramp);
  const BoundaryCandidate c = p.bestBoundaryCandidate(2, 2, 0, 5120, 1280);  // frames 1 to 4
  EXPECT_EQ(c.start, 1280);
  EXPECT_EQ(c.score, p.boundaryEnergyScore(1280, 1280));
  EXPECT_EQ(c.medianScore, p.boundaryEnergyScore(3840, 1280)) << "index count / 2 of four scores";

  const BoundaryCandidate none = p.bestBoundaryCandidate(2, 2, 5120, 5120, 1280);
  EXPECT_EQ(none.start, 5120);
  EXPECT_EQ(none.score, std::numeric_limits<float>::max());
  EXPECT_EQ(none.medianScore, 0);

  EXPECT_EQ(p.boundaryEnergyScore(20000, 1280), 0) << "a window past the end is empty";
  const float clipped = p.boundaryEnergyScore(0, 1280);  // only [0, 1280)
  float sum = 0;
  for (int i = 0; i < 1280; ++i) sum += ramp[static_cast<size_t>(i)] * ramp[static_cast<size_t>(i)];
  EXPECT_EQ(clipped, sum / 1280.0f);
}

TEST(ChunkLayout, WarmupTest) {
  struct Case {
    const char* name;
    std::vector<float> audio;
    int64_t start;
    bool expected;
  };
  const Case cases[] = {
      {"speech at the start", levelAudio(20000, kLoud), 0, true},
      {"ten quiet frames", levelAudio(20000, kLoud, {{0, 3200, 0.001f}}), 0, false},
      {"nine quiet frames then speech", levelAudio(20000, kLoud, {{0, 2880, 0}}), 0, true},
      {"quiet until the end", levelAudio(2000, 0), 0, true},
      {"at the end", levelAudio(2000, 0), 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processorOver(c.audio).shouldUseWarmupPrefix(c.start), c.expected);
  }
}

TEST(ChunkLayout, SpeechEnd) {
  EXPECT_EQ(processorOver(levelAudio(50000, 0)).speechEndSamples(), 50000) << "all zeros: the whole length";
  EXPECT_EQ(processorOver({}).speechEndSamples(), 0);
  // Blocks are aligned to the end: [99280, 100560) holds the last speech.
  EXPECT_EQ(processorOver(levelAudio(130000, 0, {{0, 100000, kLoud}})).speechEndSamples(), 100560);
  // Only the first block, scanned last, is shorter.
  EXPECT_EQ(processorOver(levelAudio(3000, 0, {{0, 100, kLoud}})).speechEndSamples(), 440);
  EXPECT_EQ(processorOver(levelAudio(3000, 0.0004f)).speechEndSamples(), 3000) << "below the threshold";
}

TEST(ChunkLayout, LastChunkWarmup) {
  struct Case {
    int64_t start, defaultWarmup, chunk, total, speechEnd, expected;
  };
  const Case cases[] = {
      {207360, 0, 239360, 300000, 280000, 166400},
      {0, 640, 239360, 300000, 280000, 640},           // the first chunk
      {20000, 0, 239360, 300000, 300000, 0},           // does not reach the end: not the last
      {207360, 0, 239360, 300000, 207360, 0},          // no speech left
      {60000, 0, 239360, 300000, 300000, 0},           // remaining speech fills the window
      {207360, 200000, 239360, 300000, 280000, 200000},  // never below the default
      {100000, 0, 239360, 150000, 150000, 99840},      // never before the recording's start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(ChunkProcessor::lastChunkWarmupSamples(c.start, c.defaultWarmup, c.chunk, c.total, c.speechEnd),
              c.expected);
  }
}

TEST(ChunkLayout, ReadErrorsComeOutOfEveryAudioOperation) {
  const ChunkProcessor p = ChunkProcessor::forRecognizer(std::make_shared<FailingSampleSource>(500000));
  const std::vector<std::function<void()>> operations = {
      [&] { p.silenceAlignedChunkStarts(kChunk, kStride, true); },
      [&] { p.bestBoundaryCandidate(162, 50, 0, 231680, 1280); },
      [&] { p.boundaryEnergyScore(1000, 1280); },
      [&] { p.shouldUseWarmupPrefix(0); },
      [&] { p.speechEndSamples(); },
  };
  for (size_t i = 0; i < operations.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      operations[i]();
      ADD_FAILURE() << "expected the read error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "sample file unreadable");
    }
  }
  EXPECT_EQ(p.regularChunkStarts(kStride).size(), 3u) << "regular starts read no audio";
}

}  // namespace chunk_layout_test
}  // namespace
}  // namespace sonveil
