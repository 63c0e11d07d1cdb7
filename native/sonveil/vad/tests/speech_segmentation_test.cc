#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "sonveil/vad/speech_segmentation.h"

namespace sonveil {


using Ranges = std::vector<SpeechSampleRange>;

inline void PrintTo(const SpeechSampleRange& r, std::ostream* os) {
  *os << "(" << r.start << ", " << r.end << ")";
}

namespace {
namespace speech_segmentation_test {

VadSegmentationConfig config(double maxSpeech = 14.0, double padding = 0.1,
                             double minSilence = 0.75, bool useMaxPossible = true,
                             double minCut = 0.098) {
  return VadSegmentationConfig(0.15, minSilence, maxSpeech, padding, 0.3f, std::nullopt, 0.15f,
                               minCut, useMaxPossible);
}

TEST(SpeechSegmentation, RangesFromProbabilityLists) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<float> probabilities;
    std::int64_t length;  // 0: chunks × 4096
    VadSegmentationConfig config;
    Ranges ranges;
  };
  const std::vector<Case> cases = {
      {"one range padded", {0.1f, 0.9f, 0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.1f}, 0, config(),
       {{2496, 17984}}},
      {"maximum length without candidates cuts at the chunk",
       std::vector<float>(8, 0.9f), 0, config(1.0), {{0, 13888}, {14784, 30272}}},
      {"maximum length cuts at the quiet candidate",
       {0.9f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, 0, config(1.0),
       {{0, 5696}, {6592, 22080}, {22976, 32768}}},
      {"a loud candidate is used and ends speech at the chunk start",
       {0.9f, 0.9f, 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, 0, config(1.0),
       {{0, 9792}, {14784, 30272}}},
      // Without useMaxPossible the last candidate is the cut: same single candidate here.
      {"last candidate when not using the longest",
       {0.9f, 0.9f, 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, 0, config(1.0, 0.1, 0.75, false),
       {{0, 9792}, {14784, 30272}}},
      {"close neighbours meet half way", {0.9f, 0.1f, 0.1f, 0.1f, 0.9f}, 0,
       config(14.0, 0.5, 0.5), {{0, 10240}, {10240, 20480}}},
      {"speech to the end is closed at the audio length", {0.1f, 0.9f, 0.9f}, 10000,
       config(14.0, 0.0), {{4096, 10000}}},
      {"short speech at the end is dropped", {0.1f, 0.1f, 0.9f}, 8192 + 2000,
       config(14.0, 0.0), {}},
      {"no limit with infinite maximum", std::vector<float>(100, 0.9f), 0, config(inf, 0.0),
       {{0, 409600}}},
      {"NaN is not speech", {std::numeric_limits<float>::quiet_NaN(), 0.9f}, 0,
       config(14.0, 0.0), {{4096, 8192}}},
      {"no probabilities", {}, 4096, config(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t length =
        c.length ? c.length : static_cast<std::int64_t>(c.probabilities.size()) * 4096;
    EXPECT_EQ(detectSpeechSampleRanges(c.probabilities, length, 0.85f, c.config), c.ranges);
  }
}

TEST(SpeechSegmentation, MinimumCutSilenceNeedsMoreThanOneChunk) {
  // minSilenceAtMaxSpeech 0.256 s = 4096 samples: a one-chunk silence is no candidate, so the
  // segment is cut at the chunk; a two-chunk silence is, and becomes the cut.
  const VadSegmentationConfig cfg = config(1.0, 0.0, 0.75, true, 0.256);
  // max speech = 16000 − 4096 = 11904 samples.
  EXPECT_EQ(detectSpeechSampleRanges(std::vector<float>{0.9f, 0.2f, 0.9f, 0.9f}, 16384, 0.85f,
                                     cfg),
            (Ranges{{0, 12288}}));
  EXPECT_EQ(detectSpeechSampleRanges(std::vector<float>{0.9f, 0.2f, 0.2f, 0.9f, 0.9f, 0.9f},
                                     24576, 0.85f, cfg),
            (Ranges{{0, 4096}, {16384, 24576}}));
}

TEST(SpeechSegmentation, SegmentsInSeconds) {
  const std::vector<float> probabilities = {0.1f, 0.9f, 0.9f, 0.9f, 0.2f,
                                            0.2f, 0.2f, 0.2f, 0.1f};
  const std::vector<VadSegment> segments =
      segmentsFromProbabilities(probabilities, 36864, config(), 0.85f);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_DOUBLE_EQ(segments[0].startTime, 0.156);
  EXPECT_DOUBLE_EQ(segments[0].endTime, 1.124);
  EXPECT_TRUE(segmentsFromProbabilities({}, 36864, config(), 0.85f).empty());
  EXPECT_TRUE(segmentsFromProbabilities(probabilities, 0, config(), 0.85f).empty());
  // A negative threshold of 0.8 makes the speech threshold 0.95: nothing is speech.
  VadSegmentationConfig high = config();
  high.negativeThreshold = 0.8f;
  EXPECT_TRUE(segmentsFromProbabilities(probabilities, 36864, high, 0.85f).empty());
}

TEST(SpeechSegmentation, SlicesAndRefusals) {
  std::vector<float> samples(20000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i);
  const auto slices = sliceSegments(samples, {{0.5, 0.75}, {1.2, 2.0}, {2.0, 3.0}});
  ASSERT_EQ(slices.size(), 3u);
  ASSERT_EQ(slices[0].size(), 4000u);
  EXPECT_EQ(slices[0].front(), 8000.0f);
  EXPECT_EQ(slices[1].size(), 20000u - 19200u);  // clamped to the buffer
  EXPECT_TRUE(slices[2].empty());
  EXPECT_THROW(sliceSegments(samples, {{0, 1e300}}), std::out_of_range);

  VadSegmentationConfig bad = config();
  bad.minSilenceDuration = std::numeric_limits<double>::infinity();
  EXPECT_THROW(detectSpeechSampleRanges(std::vector<float>{0.9f}, 4096, 0.85f, bad),
               std::out_of_range);
}

}  // namespace speech_segmentation_test
}  // namespace
}  // namespace sonveil
