#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/sortformer_speaker_stitcher.h"

namespace sonveil {
namespace {
namespace sortformer_speaker_stitcher_test {

using Mapping = std::vector<std::int64_t>;

TEST(SortformerSpeakerStitcherTest, Alignments) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> global;
    std::vector<float> window;
    std::int64_t frames;
    std::int64_t speakers;
    Mapping expected;
  };
  const std::vector<Case> cases{
      {"swapped pair", {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 0}, 3, 2, {1, 0}},
      {"agreeing pair", {1, 0, 0, 1}, {0.9f, 0.1f, 0.2f, 0.8f}, 2, 2, {0, 1}},
      {"all-zero global", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, 2, 4, {0, 1, 2, 3}},
      {"all-zero window", {0, 1, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 2, 4, {0, 1, 2, 3}},
      {"too few values", {0, 1, 1, 0}, {1, 0, 0, 1}, 3, 2, {0, 1}},
      {"no frames", {0, 1}, {1, 0}, 0, 2, {0, 1}},
      {"not a number", {nan, 0, 0, 1}, {0, 1, 1, 0}, 2, 2, {0, 1}},
      {"one speaker", {0.3f, 0.9f}, {0.8f, 0.1f}, 2, 1, {0}},
      {"no speakers", {}, {}, 2, 0, {}},
      // Window speaker w is global speaker (w + 1) mod 4.
      {"rotated four", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       {0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 4, 4, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(c.global, c.window, c.frames, c.speakers), c.expected) << c.name;
  }
}

TEST(SortformerSpeakerStitcherTest, TiesGoToTheFirstAssignmentVisited) {
  // Global 0 agrees equally with window 1 and 2; every assignment that gives it either scores
  // the same, and the exchange order reaches [1, 0, 2] before [2, ...].
  const std::vector<float> global{1, 0, 0};
  const std::vector<float> window{0, 1, 1};
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(global, window, 1, 3), (Mapping{1, 0, 2}));
}

}  // namespace sortformer_speaker_stitcher_test
}  // namespace
}  // namespace sonveil
