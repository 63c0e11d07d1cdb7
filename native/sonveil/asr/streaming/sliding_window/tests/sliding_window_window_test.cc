// One window's effect on tokens, transcripts and updates: scripted recognizer answers, and window
// texts rescored with synthetic CTC models beside the recognizer.
#include <cmath>

#include "sliding_window_support.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"

namespace sonveil {
namespace {
namespace sliding_window_window_test {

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
    const auto state = engine->streamState();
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
  EXPECT_EQ(engine->streamState().accumulatedTokenTimestamps, (Tokens{4, 5, -1, 122}));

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
  const auto state = engine->streamState();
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

const std::string kMark = "\u2581";

// The recognizer hears "we kallo way today ... we way" (one label per frame, from the frame's mean
// level) while the CTC models hear "Calloway" spelled where "kallo way" is (from each frame's
// first samples). Windows of 1.6 + 9.6 + 1.6 s: [0, 11.2 s) while streaming, [4.8, 16 s) at the end.
class SlidingWindowVocabulary : public ::testing::Test {
 protected:
  static constexpr int64_t kFrames = 200;

  SlidingWindowVocabulary() {
    tokenizer_ = testing::letterTokenizer({kMark + " c", "c a"});
    testing::writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m), tokenizer_);
    testing::writeSyntheticCtcModels(root_.path() / "ctc", {.vocabularySize = width()});
  }

  int64_t width() const { return static_cast<int64_t>(testing::vocabularyOf(tokenizer_).size()) + 1; }

  static ParakeetVocabulary words() {
    return {{1, kMark + "we"}, {2, kMark + "kal"}, {3, "lo"}, {4, kMark + "way"}, {5, kMark + "today"}};
  }

  std::vector<float> audio() const {
    const std::vector<testing::FrameWord> heard{{6, 1}, {25, 2}, {27, 3}, {30, 4}, {44, 5}, {150, 1}, {170, 4}};
    const auto V = static_cast<size_t>(width());
    std::vector<std::vector<float>> logits(kFrames, std::vector<float>(V, 0.0f));
    for (auto& frame : logits) frame[V - 1] = 30.0f;
    const auto tokens = CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m))->encode("Calloway");
    for (size_t i = 0, frame = 25; i < tokens.size(); ++i, ++frame) {
      if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;
      logits[frame][V - 1] = 0.0f;
      logits[frame][static_cast<size_t>(tokens[i])] = 30.0f;
    }
    std::vector<float> levels(kFrames, 0.0f);
    for (const auto& w : heard) levels[static_cast<size_t>(w.frame)] = static_cast<float>(w.token) / 1000.0f;
    // The rest of each frame brings its mean to the recognizer's level.
    std::vector<float> samples = testing::samplesForLogits(logits, kFrames * 1280);
    for (size_t f = 0; f < kFrames; ++f) {
      float sum = 0;
      for (float value : logits[f]) sum += value;
      const float fill = (levels[f] * 1280.0f - sum) / static_cast<float>(1280 - V);
      std::fill(samples.begin() + static_cast<std::ptrdiff_t>(f * 1280 + V),
                samples.begin() + static_cast<std::ptrdiff_t>((f + 1) * 1280), fill);
    }
    return samples;
  }

  testing::TempDir root_;
  testing::ScopedEnv data_{"XDG_DATA_HOME", root_.path().string()};
  testing::TokenizerFixture tokenizer_;
};

TEST_F(SlidingWindowVocabulary, WindowTextsAreRescored) {
  testing::Recognizer recognizer(AsrModelVersion::v3, {.tokensFromAudio = true}, testing::chunkConfig(), words());
  testing::Engine engine = testing::loadedEngine(recognizer, testing::frameAlignedConfig());
  engine->configureVocabularyBoosting(CustomVocabularyContext{{CustomVocabularyTerm("Calloway")}},
                                      testing::loadSyntheticCtcModels(root_.path() / "ctc",
                                                                      testing::vocabularyOf(tokenizer_)));
  engine->startStreaming();
  const auto updates = engine->transcriptionUpdates();
  testing::stream(*engine, audio());
  EXPECT_EQ(engine->finish(), "we Calloway today we way") << "the rescored transcripts, not the token stream";

  const auto received = testing::drain(updates);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, "we Calloway today");
  EXPECT_TRUE(received[0].isConfirmed);
  EXPECT_EQ(received[0].ctcAppliedTerms, std::vector<std::string>{"Calloway"});
  ASSERT_TRUE(received[0].ctcDetectedTerms);
  EXPECT_NE(std::find(received[0].ctcDetectedTerms->begin(), received[0].ctcDetectedTerms->end(), "Calloway"),
            received[0].ctcDetectedTerms->end());
  // The timings still describe the decoded tokens.
  EXPECT_EQ(received[0].tokens(), (std::vector<std::string>{" we", " kal", "lo", " way", " today"}));
  // Nothing to replace in the last window: its own text, no applied terms.
  EXPECT_EQ(received[1].text, "we way");
  EXPECT_TRUE(received[1].ctcDetectedTerms);
  EXPECT_FALSE(received[1].ctcAppliedTerms);
  EXPECT_EQ(engine->streamState().lastWindowRenderedLastWord, "way");
}

}  // namespace sliding_window_window_test
}  // namespace
}  // namespace sonveil
