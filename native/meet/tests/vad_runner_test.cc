#include "meet/vad_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "meet/tests/recorder_test_support.h"

namespace orvik::meet {
namespace {
namespace vad_runner_test {

using testing::EventCapture;
using testing::ScriptedModel;
using testing::endAt;
using testing::startAt;

constexpr int64_t kChunk = 4096;

std::string piece(const char* side, const char* start, const char* end) {
  return std::string(R"({"piece":{"end":)") + end + R"(,"side":")" + side + R"(","start":)" + start + "}}";
}

// Feeds `chunks` chunks (and the flushes at the given chunk numbers), then ends the runner.
std::vector<std::string> run(const std::shared_ptr<ScriptedModel>& model, int chunks,
                             std::map<int, int64_t> flushesBefore = {}, const char* side = "me") {
  EventCapture events;
  {
    VadRunner runner(side, readySpeechModel(model));
    for (int i = 0; i < chunks; ++i) {
      if (auto f = flushesBefore.find(i); f != flushesBefore.end()) runner.send(VadRunner::Msg::flush(f->second));
      runner.send(VadRunner::Msg::chunk(std::vector<float>(kChunk, 0.f)));
    }
    if (auto f = flushesBefore.find(chunks); f != flushesBefore.end())
      runner.send(VadRunner::Msg::flush(f->second));
    runner.finish();
    runner.waitDone();
  }
  return events.lines();
}

TEST(VadRunner, StartAndEndRoundHalfAwayFromZero) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[0] = {startAt(2000)};
  model->script[5] = {endAt(16000)};
  EXPECT_EQ(run(model, 8), (std::vector<std::string>{piece("me", "0.13", "1.0")}));
}

TEST(VadRunner, PieceTimesRoundToHundredthsOfTheDoubleProduct) {
  // Halves go away from zero; 1.005 x 100 falls just below 100.5 in double precision.
  struct Case {
    double start, end;
    const char* line;
  };
  const std::vector<Case> cases{
      {0.125, 0.005, R"({"piece":{"end":0.01,"side":"me","start":0.13}})"},
      {1.005, 2.675, R"({"piece":{"end":2.68,"side":"me","start":1.0}})"},
      {12.3, 27.136, R"({"piece":{"end":27.14,"side":"me","start":12.3}})"},
  };
  for (const auto& c : cases) {
    EventCapture events;
    emitPiece("me", c.start, c.end);
    EXPECT_EQ(events.lines(), (std::vector<std::string>{c.line})) << c.start;
  }
}

TEST(VadRunner, PiecesShorterThanFourTenthsAreDropped) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[4] = {startAt(19200)};   // 1.20 s
  model->script[6] = {endAt(24800)};     // 1.55 s
  model->script[8] = {startAt(32000)};   // 2.0 s
  model->script[10] = {endAt(38560)};    // 2.41 s
  auto lines = run(model, 12, {}, "them");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], piece("them", "2.0", "2.41"));
}

TEST(VadRunner, LongSpeechIsCutAtTheFirstChunkBoundaryTwentyFiveSecondsOn) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[7] = {startAt(32000)};          // 2.0 s
  model->script[240] = {endAt(61 * 16000)};     // 61.0 s
  auto lines = run(model, 250);
  // Chunk k ends at (k + 1) * 4096 samples; the first end at least 25 s after 2.0 s is chunk
  // 105 (27.136 s), the next at least 25 s after that is chunk 203 (52.224 s).
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], piece("me", "2.0", "27.14"));
  EXPECT_EQ(lines[1], piece("me", "27.14", "52.22"));
  EXPECT_EQ(lines[2], piece("me", "52.22", "61.0"));
}

TEST(VadRunner, FlushClosesTheOpenPieceAndRestartsPositionsAtTheTrackFrame) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[111] = {startAt(28.5 * 16000)};
  // After the flush at 30 s (chunk 117 is the first after it), a start at position 0 lies at
  // 30.0 s and an end at 1 s of detector time at 31.0 s.
  model->script[117] = {startAt(0)};
  model->script[121] = {endAt(16000)};
  auto lines = run(model, 125, {{117, 480000}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], piece("me", "28.5", "30.0"));
  EXPECT_EQ(lines[1], piece("me", "30.0", "31.0"));
  auto fed = model->fed();
  EXPECT_TRUE(fed[117].reset);
}

TEST(VadRunner, FinalFlushClosesOnlyPiecesOfAtLeastFourTenths) {
  struct Case {
    bool speech;
    int64_t flush;
    size_t pieces;
  };
  // A piece open from 0: exactly 0.4 s is kept, one sample less is not; no piece, no line.
  for (auto c : {Case{true, 6400, 1}, Case{true, 6399, 0}, Case{false, 6400, 0}}) {
    auto model = std::make_shared<ScriptedModel>();
    if (c.speech) model->script[0] = {startAt(0)};
    EXPECT_EQ(run(model, 1, {{1, c.flush}}).size(), c.pieces) << c.flush;
  }
}

TEST(VadRunner, ChunksThatCannotBeScoredStillCountAsTimeAndSplit) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[0] = {startAt(0)};
  for (int i = 1; i < 100; ++i) model->script[i] = {std::nullopt, true};
  auto lines = run(model, 100);
  // Chunk 97 ends at 98 * 0.256 = 25.088 s, the first boundary at least 25 s on.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], piece("me", "0.0", "25.09"));
}

TEST(VadRunner, WithoutAModelEverythingDrainsAndNothingIsWritten) {
  EventCapture events;
  auto start = std::chrono::steady_clock::now();
  {
    VadRunner runner("me", failedSpeechModel(std::make_exception_ptr(std::runtime_error("no model"))));
    for (int i = 0; i < 50; ++i) runner.send(VadRunner::Msg::chunk(std::vector<float>(kChunk, 0.5f)));
    runner.send(VadRunner::Msg::flush(50 * kChunk));
    runner.finish();
    runner.waitDone();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(events.lines().empty());
}

TEST(VadRunner, ChunksSentWhileTheModelLoadsAreScoredInOrderAfterwards) {
  auto model = std::make_shared<ScriptedModel>();
  model->script[0] = {startAt(0)};
  model->script[9] = {endAt(9 * kChunk)};
  std::promise<std::shared_ptr<sonveil::VoiceActivityDetector>> load;
  EventCapture events;
  VadRunner runner("them", load.get_future().share());
  for (int i = 0; i < 10; ++i) runner.send(VadRunner::Msg::chunk(std::vector<float>(kChunk, float(i))));
  load.set_value(model);
  runner.finish();
  runner.waitDone();
  auto fed = model->fed();
  ASSERT_EQ(fed.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(fed[i].first, float(i));
  EXPECT_EQ(events.lines(), (std::vector<std::string>{piece("them", "0.0", "2.3")}));
}

}  // namespace vad_runner_test
}  // namespace
}  // namespace orvik::meet
