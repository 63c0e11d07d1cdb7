// One window's effect on tokens, transcripts and updates, with scripted recognizer answers.
#include <cmath>

#include "sliding_window_support.h"

namespace sonveil {
namespace {

using testing::ScriptedWindow;
using W = ScriptedWindow;
using Tokens = std::vector<int64_t>;

// One window a second, no context: n seconds of audio make n windows while streaming.
SlidingWindowAsrConfig secondWindows(bool confirmAll) {
  return SlidingWindowAsrConfig(1.0, 0.5, 0.0, 0.0, confirmAll ? 0.0 : 1000.0, confirmAll ? 0.0 : 0.85);
}

class SlidingWindowWindows : public testing::ScriptedEngineTest {
 protected:
  // Runs the script to the end of the stream.
  testing::Engine run(std::vector<W> script, const SlidingWindowAsrConfig& config) {
    testing::Engine engine = start(script, config);
    testing::streamSilence(*engine, static_cast<int64_t>(script.size()) * 16000);
    text_ = engine->finish();
    return engine;
  }
  std::string text_;
};

TEST_F(SlidingWindowWindows, TakeBackOfRedecodedTokens) {
  struct Case {
    const char* name;
    bool confirmAll;
    std::vector<W> script;
    Tokens tokens;
    std::string confirmed;
    std::string volatileText;
  };
  // Token 99 has no piece: a window without text.
  const std::vector<Case> cases = {
      {"volatile ends with the dropped text", false, {W{{1, 2}}, W{{2, 3}, {}, {}, 1}}, {1, 2, 3}, "", "w1 w2 w3"},
      {"volatile is the dropped text", false, {W{{99}}, W{{1}}, W{{}, {}, {}, 1}}, {99}, "", ""},
      {"confirmed ends with the dropped text", true, {W{{1, 2}}, W{}, W{{}, {}, {}, 1}}, {1}, "w1", ""},
      {"confirmed is the dropped text", true, {W{{99}}, W{{1}}, W{}, W{{}, {}, {}, 1}}, {99}, "", ""},
      // "phant" ends neither transcript; the last word as published does.
      {"last published word", false, {W{{1, 43, 44}}, W{{44, 3}, {}, {}, 1}}, {1, 43, 44, 3}, "", "w1 phant w3"},
      {"dropped count not below the accepted count", false, {W{{1, 2}}, W{{3}, {}, {}, 2}, W{{4}, {}, {}, 9}},
       {1, 2, 3, 4}, "", "w1 w2 w3 w4"},
      {"unconfirmed empty window", false, {W{{1}}, W{}}, {1}, "", "w1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Engine engine = run(c.script, secondWindows(c.confirmAll));
    const auto state = engine->stateForTesting();
    EXPECT_EQ(state.accumulatedTokens, c.tokens);
    EXPECT_EQ(state.accumulatedTokenTimestamps.size(), c.tokens.size());
    EXPECT_EQ(engine->confirmedTranscript(), c.confirmed);
    EXPECT_EQ(engine->volatileTranscript(), c.volatileText);
  }
  // Without a vocabulary finish() decodes the token stream again, which can differ from the transcripts.
  run({W{{1, 43, 44}}, W{{44, 3}, {}, {}, 1}}, secondWindows(false));
  EXPECT_EQ(text_, "w1 elephant w3");
}

TEST_F(SlidingWindowWindows, FramesMoveToStreamTime) {
  // Windows at 0 and 144000 (offset 112), then the last at 176000.
  testing::Engine engine = start({W{{1, 2, 3}, {4, 5}}, W{{4}, {10, 11, 12}}});
  testing::streamSilence(*engine, 384000);
  engine->finish();
  EXPECT_EQ(engine->stateForTesting().accumulatedTokenTimestamps, (Tokens{4, 5, -1, 122}));

  using M = SlidingWindowAsrManager;
  EXPECT_EQ(M::applyGlobalFrameOffset({0, 3}, 144000), (Tokens{112, 115}));
  EXPECT_EQ(M::applyGlobalFrameOffset({0, 3}, 1279), (Tokens{0, 3}));
  EXPECT_EQ(M::applyGlobalFrameOffset({}, 144000), Tokens{});
}

TEST_F(SlidingWindowWindows, ConfirmationRule) {
  struct Case {
    float confidence;
    double minContext;
    bool confirmed;
  };
  // The first default window has 13 s of audio.
  for (const Case c : {Case{0.85f, 10.0, true}, Case{0.84f, 10.0, false}, Case{std::nanf(""), 10.0, false},
                       Case{0.95f, 13.0, true}, Case{0.95f, 13.5, false}, Case{0.95f, std::nan(""), false}}) {
    SCOPED_TRACE(::testing::Message() << c.confidence << " " << c.minContext);
    testing::LogCapture log;
    testing::Engine engine = start({W{{1}, {}, {c.confidence}}}, SlidingWindowAsrConfig(11, 2, 2, 2, c.minContext, 0.85));
    const auto updates = engine->transcriptionUpdates();
    testing::streamSilence(*engine, 208000);
    engine->finish();
    const auto received = testing::drain(updates);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].isConfirmed, c.confirmed);
    EXPECT_EQ(engine->confirmedTranscript(), "");
    if (c.minContext == 13.5) {
      const auto debug = log.lines("SlidingWindowASR", platform::LogType::debug);
      EXPECT_NE(std::find(debug.begin(), debug.end(),
                          "VOLATILE (0.95): insufficient context (13.0s) - updated volatile 'w1'"),
                debug.end());
    }
  }
}

TEST_F(SlidingWindowWindows, FailedWindowsAreCountedAndSkipped) {
  testing::LogCapture log;
  testing::Engine engine = start({W{{1}}, W{.fails = true}, W{{2}}, W{.cancels = true}}, secondWindows(false));
  const auto updates = engine->transcriptionUpdates();
  testing::streamSilence(*engine, 4 * 16000);
  EXPECT_EQ(engine->finish(), "w1 w2");
  const auto state = engine->stateForTesting();
  EXPECT_EQ(state.failedWindowCount, 1) << "a cancellation is no failure";
  EXPECT_EQ(state.processedChunks, 2);
  ASSERT_TRUE(state.lastWindowError);
  EXPECT_EQ(state.lastWindowError->description(), "Model processing failed: ASR processing failed: scripted failure");
  EXPECT_EQ(testing::drain(updates).size(), 2u);
  // The failure gave the next window a fresh decoder state.
  const auto calls = script_->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[1].warmDecoder);
  EXPECT_FALSE(calls[2].warmDecoder);
  const auto lines = log.lines("SlidingWindowASR");
  for (const char* line : {"Model processing error (window failure #1): Model processing failed: ASR processing failed: "
                           "scripted failure",
                           "Recovering from model processing error - resetting decoder state",
                           "1 window(s) failed during streaming; transcript may be missing segments"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }

  testing::Engine failing = start({W{.fails = true}, W{.fails = true}}, secondWindows(false));
  testing::streamSilence(*failing, 2 * 16000);
  try {
    failing->finish();
    FAIL() << "every window failed";
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.errorCase(), SlidingWindowAsrError::Case::modelProcessingFailed);
  }
  const auto all = log.lines("SlidingWindowASR");
  EXPECT_NE(std::find(all.begin(), all.end(),
                      "All 2 window(s) failed to process; throwing last error instead of returning an empty transcript"),
            all.end());
}

TEST_F(SlidingWindowWindows, UpdatesGoToTheLastReader) {
  const std::vector<W> script{W{{1}}, W{{2, 3}}};
  // No reader: the windows still count, their updates are lost.
  testing::Engine unread = run(script, secondWindows(false));
  EXPECT_EQ(unread->volatileTranscript(), "w1 w2 w3");
  EXPECT_TRUE(testing::drain(unread->transcriptionUpdates()).empty());

  testing::Engine engine = start(script, secondWindows(false));
  const auto first = engine->transcriptionUpdates();
  const auto second = engine->transcriptionUpdates();
  testing::streamSilence(*engine, 2 * 16000);
  engine->finish();
  const auto received = testing::drain(second);
  EXPECT_TRUE(testing::drain(first).empty());
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].text, "w2 w3");
  EXPECT_FALSE(received[1].isConfirmed);
  EXPECT_EQ(received[1].tokenIds, (Tokens{2, 3}));
  EXPECT_EQ(received[1].tokens(), (std::vector<std::string>{" w2", " w3"}));
  // Window frame 1 at sample 16000 (offset 12) is stream frame 13; it starts one frame early.
  EXPECT_NEAR(received[1].tokenTimings[1].startTime, 12 * 0.08, 1e-9) << "stream seconds";
  EXPECT_FALSE(received[1].ctcDetectedTerms);
  EXPECT_FALSE(received[1].ctcAppliedTerms);
}

TEST(SlidingWindowText, RenderedLastWordAndJoins) {
  using R = VocabularyRescorer::RescoringResult;
  const auto applied = [](const std::string& original, std::optional<std::string> replacement, bool apply = true) {
    R r;
    r.originalWord = original;
    r.replacementWord = std::move(replacement);
    r.shouldReplace = apply;
    return r;
  };
  struct Case {
    const char* raw;
    const char* rendered;
    std::vector<R> replacements;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"we kallo way", "we Calloway", {applied("Way,", "Calloway")}, "Calloway"},
      {"we kallo way", "we Calloway", {applied("way", "Callo"), applied("way", "Calloway")}, "Calloway"},
      {"we kallo way", "we kallo way", {applied("way", "Calloway", false)}, "way"},
      {"we kallo way", "we kallo way!", {applied("way", "")}, "way!"},
      {"  ", "anything", {}, std::nullopt},
      {"we", "  ", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(SlidingWindowAsrManager::renderedLastWord(c.raw, c.rendered, c.replacements), c.expected);
  }
  EXPECT_EQ(SlidingWindowAsrManager::appendingVolatile("", "b"), "b");
  EXPECT_EQ(SlidingWindowAsrManager::appendingVolatile("a", ""), "a");
  EXPECT_EQ(SlidingWindowAsrManager::appendingVolatile("a", "b"), "a b");
}

}  // namespace
}  // namespace sonveil
