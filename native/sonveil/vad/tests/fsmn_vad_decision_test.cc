#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sonveil/runtime/shared_errors.h"
#include "sonveil/vad/fsmn_vad_decision.h"
#include "sonveil/vad/tests/fsmn_vad_print.h"

namespace sonveil {

using Segments = std::vector<FsmnVadSegment>;

namespace {
namespace fsmn_vad_decision_test {

// Frames as runs of (count, silence probability).
std::vector<float> frames(std::initializer_list<std::pair<int, float>> runs) {
  std::vector<float> out;
  for (auto [count, value] : runs) out.insert(out.end(), static_cast<std::size_t>(count), value);
  return out;
}

TEST(FsmnDecide, SegmentsFromFrameLists) {
  const float speech = 0.1f;
  const float silent = 0.9f;
  struct Case {
    const char* name;
    std::vector<float> silence;
    Segments segments;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"speech to the end", frames({{100, speech}}), {{0, 1000}}},
      {"hangover closes", frames({{200, speech}, {200, silent}}), {{0, 2130}}},
      {"back-off and open at the end", frames({{50, silent}, {100, speech}, {30, silent}}),
       {{290, 1800}}},
      {"sixty-second limit", frames({{6100, speech}}), {{0, 60000}, {59660, 61000}}},
      {"threshold is inclusive, NaN is silence",
       frames({{100, 0.2f}, {100, std::numeric_limits<float>::quiet_NaN()}}), {{0, 1000 + 130}}},
      {"all silence", frames({{500, silent}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fsmn::decide(c.silence), c.segments);
  }
}

TEST(FsmnConcatenateChunks, OverlapsChunksByTwoFrames) {
  struct Call {
    std::int64_t start, end;
  };
  std::vector<Call> calls;
  // One frame per 160 samples, valued by its absolute frame index.
  auto score = [&](std::int64_t start, std::int64_t end) {
    calls.push_back({start, end});
    std::vector<float> out;
    for (std::int64_t s = start; s + 160 <= end; s += 160) out.push_back(static_cast<float>(s / 160));
    return out;
  };
  const std::vector<float> result = fsmn::concatenateChunks(600000, score);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].start, 0);
  EXPECT_EQ(calls[0].end, 488320);
  const std::int64_t first = 488320 / 160;  // 3052 frames
  EXPECT_EQ(calls[1].start, (first - 2) * 160);
  EXPECT_EQ(calls[1].end, 600000);
  // Frames 0..first-1 from the first chunk, then the second chunk without its first two.
  ASSERT_EQ(result.size(), static_cast<std::size_t>(600000 / 160));
  for (std::size_t i = 0; i < result.size(); ++i) ASSERT_EQ(result[i], static_cast<float>(i));

  calls.clear();
  EXPECT_TRUE(fsmn::concatenateChunks(0, score).empty());
  EXPECT_TRUE(calls.empty());
}

TEST(FsmnConcatenateChunks, RefusesAChunkThatCannotAdvance) {
  auto oneFrame = [](std::int64_t, std::int64_t) { return std::vector<float>{0.5f}; };
  try {
    fsmn::concatenateChunks(1000000, oneFrame);
    FAIL() << "expected a refusal";
  } catch (const ASRError& e) {
    EXPECT_EQ(e.errorCase(), ASRError::Case::processingFailed);
  }
}

}  // namespace fsmn_vad_decision_test
}  // namespace
}  // namespace sonveil
