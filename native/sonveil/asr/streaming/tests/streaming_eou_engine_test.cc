#include <gtest/gtest.h>

#include "eou_engine_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace streaming_eou_engine_test {

using testing::blankFrame;
using testing::bufferOf;
using testing::eouFrame;
using testing::LoadedEngine;
using testing::scriptOf;
using testing::streamSamples;
using testing::tokenFrame;
using testing::tokenThenEou;
using testing::windowMel;
using Ints = std::vector<int64_t>;
using Texts = std::vector<std::string>;

TEST(StreamingEouWindows, GeometryPerChunkSize) {
  struct Case {
    StreamingChunkSize chunkSize;
    std::string displayName;
    std::vector<std::size_t> feeds;            // samples per process() call
    std::vector<std::size_t> expectedStarts;   // stream sample where each window starts
    std::size_t expectedLeft;
  };
  const std::vector<Case> cases = {
      {StreamingChunkSize::ms160, "Parakeet EOU 120M (160ms)", {2560}, {0}, 1280},
      {StreamingChunkSize::ms160, "Parakeet EOU 120M (160ms)", {2560, 1279}, {0}, 2559},
      {StreamingChunkSize::ms160, "Parakeet EOU 120M (160ms)", {2560, 1280}, {0, 1280}, 1280},
      {StreamingChunkSize::ms320, "Parakeet EOU 120M (630ms)", {15200}, {0, 5120}, 4960},
      {StreamingChunkSize::ms1280, "Parakeet EOU 120M (1280ms)", {30000, 10960}, {0, 20480}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayName + " after " + std::to_string(c.feeds.size()) + " feeds");
    LoadedEngine loaded(c.chunkSize, scriptOf(c.chunkSize, 1, {}), 1280, /*debugFeatures=*/true);
    auto& engine = *loaded.engine;
    EXPECT_EQ(engine.displayName(), c.displayName);
    std::size_t fed = 0;
    for (std::size_t n : c.feeds) {
      EXPECT_EQ(engine.process(bufferOf(streamSamples(fed, n))), "");
      fed += n;
    }
    std::vector<float> expected;
    for (std::size_t start : c.expectedStarts) {
      const auto mel = windowMel(streamSamples(start, static_cast<std::size_t>(c.chunkSize.chunkSamples())));
      expected.insert(expected.end(), mel.begin(), mel.end());
    }
    EXPECT_EQ(testing::debugFeatures(engine, loaded.dir), expected);
    // What is left becomes the start of the window finish() processes.
    const std::vector<float> rest = streamSamples(fed - c.expectedLeft, c.expectedLeft);
    engine.finish();
    auto features = testing::debugFeatures(engine, loaded.dir);
    if (c.expectedLeft == 0) {
      EXPECT_EQ(features.size(), expected.size());
    } else {
      std::vector<float> padded = rest;
      padded.resize(static_cast<std::size_t>(c.chunkSize.chunkSamples()), 0.0f);
      const auto mel = windowMel(padded);
      EXPECT_EQ(std::vector<float>(features.end() - static_cast<std::ptrdiff_t>(mel.size()), features.end()), mel);
    }
  }
}

TEST(StreamingEouWindows, TokensTimesAndTheTranscript) {
  const auto size = StreamingChunkSize::ms160;
  // Window 2 emits "five" on its frame 1, window 3 "two" and the unknown id 4000, window 4 "s".
  LoadedEngine loaded(size, scriptOf(size, 5, {{2, {blankFrame(), tokenFrame(5)}},
                                               {3, {testing::twoTokens(2, 4000)}},
                                               {4, {tokenFrame(10)}}}));
  auto& engine = *loaded.engine;
  Texts partials;
  // The callback may call back into the engine.
  engine.setPartialTranscriptCallback([&](const std::string& text) {
    EXPECT_EQ(engine.getPartialTranscript(), text);
    partials.push_back(text);
  });
  engine.process(bufferOf(streamSamples(0, 2560 + 4 * 1280)));
  EXPECT_EQ(engine.getTokenTimestampsMs(), (Ints{200, 240, 240, 320}));
  EXPECT_EQ(engine.getRawTokenStrings(), (Texts{"\u2581five", "\u2581two", "<id:4000>", "s"}));
  EXPECT_EQ(partials, (Texts{"five", "five two", "five twos"}));
  EXPECT_EQ(engine.getPartialTranscript(), "five twos");
  EXPECT_FALSE(engine.eouDetected());
  EXPECT_TRUE(engine.getEouTimestampsMs().empty());

  EXPECT_EQ(engine.finish(), "five twos");
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_TRUE(engine.getTokenTimestampsMs().empty());
  EXPECT_TRUE(engine.getRawTokenStrings().empty());
}

TEST(StreamingEouDebounce, Rule) {
  using D = StreamingEouAsrManager::EouDebounceDecision;
  struct Case {
    const char* name;
    bool tokens, signal;
    int64_t total;
    std::optional<int64_t> anchor;
    bool confirmed;
    int debounce;
    D expected;
  };
  const std::vector<Case> cases = {
      {"tokens drop the anchor", true, true, 5000, 1000, false, 0, {std::nullopt, false}},
      {"nothing pending", false, false, 5000, std::nullopt, false, 0, {std::nullopt, false}},
      {"first signal anchors", false, true, 5000, std::nullopt, false, 1280, {5000, false}},
      {"first signal, debounce 0", false, true, 5000, std::nullopt, false, 0, {5000, true}},
      {"anchor survives silence", false, false, 20000, 5000, false, 1280, {5000, false}},
      {"anchor survives a repeat", false, true, 20000, 5000, false, 1280, {5000, false}},
      {"1279 ms truncated", false, false, 25479, 5000, false, 1280, {5000, false}},
      {"1280 ms confirms", false, false, 25480, 5000, false, 1280, {5000, true}},
      {"already confirmed", false, true, 99999, 5000, true, 0, {5000, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StreamingEouAsrManager::evaluateEouDebounce(c.tokens, c.signal, c.total, c.anchor, c.confirmed,
                                                          c.debounce, 16000),
              c.expected);
  }
}

// Runs `windows` windows of the script through a fresh ms160 engine; returns the confirmed times
// and the texts the end-of-utterance callback got.
struct EouRun {
  Ints times;
  Texts callbackTexts;
  bool detected = false;
};
EouRun runWindows(const testing::EncoderScript& script, int windows, int debounceMs) {
  LoadedEngine loaded(StreamingChunkSize::ms160, script, debounceMs);
  EouRun run;
  loaded.engine->setEouCallback([&](const std::string& text) { run.callbackTexts.push_back(text); });
  loaded.engine->process(bufferOf(streamSamples(0, 2560 + static_cast<std::size_t>(windows - 1) * 1280)));
  run.times = loaded.engine->getEouTimestampsMs();
  run.detected = loaded.engine->eouDetected();
  return run;
}

TEST(StreamingEouDebounce, EndToEnd) {
  const auto size = StreamingChunkSize::ms160;
  testing::LogCapture log("StreamingEOU");

  // Signal on window 0, confirmed with the 16th further window (17 × 1280 samples = 1360 ms).
  auto run = runWindows(scriptOf(size, 20, {{0, {eouFrame()}}}), 16, 1280);
  EXPECT_TRUE(run.times.empty());
  run = runWindows(scriptOf(size, 20, {{0, {eouFrame()}}}), 17, 1280);
  EXPECT_EQ(run.times, Ints{1360});
  EXPECT_TRUE(run.detected);

  // A token on the next window clears the anchor: no confirmation follows.
  run = runWindows(scriptOf(size, 20, {{0, {eouFrame()}}, {1, {tokenFrame(1)}}}), 20, 1280);
  EXPECT_TRUE(run.times.empty());
  EXPECT_FALSE(run.detected);

  // Tokens followed by the signal set no anchor.
  run = runWindows(scriptOf(size, 20, {{0, {tokenThenEou(1)}}}), 20, 1280);
  EXPECT_TRUE(run.times.empty());

  // Debounce 0 confirms in the same window, after its shift; a later signal is ignored.
  run = runWindows(scriptOf(size, 20, {{0, {tokenFrame(3)}}, {1, {eouFrame()}}, {2, {tokenFrame(4)}}, {3, {eouFrame()}}}),
                   5, 0);
  EXPECT_EQ(run.times, Ints{160});
  EXPECT_EQ(run.callbackTexts, Texts{"three"});
  const auto lines = log.messages(platform::LogType::info);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "EOU confirmed at chunk 1 (160ms)"), lines.end());

  run = runWindows(scriptOf(size, 20, {{0, {eouFrame()}}}), 1, 0);
  EXPECT_EQ(run.times, Ints{80});
  EXPECT_EQ(run.callbackTexts, Texts{""});
}

TEST(StreamingEouLifecycle, FinishFlushesOneWindow) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(size, scriptOf(size, 3, {{0, {tokenFrame(2)}}, {1, {tokenFrame(7)}}}), 1280, true);
  auto& engine = *loaded.engine;
  // 100 samples: one window of those samples and zeros.
  engine.appendAudio(bufferOf(streamSamples(0, 100)));
  EXPECT_EQ(engine.finish(), "two");
  std::vector<float> padded = streamSamples(0, 100);
  padded.resize(2560, 0.0f);
  EXPECT_EQ(testing::debugFeatures(engine, loaded.dir), windowMel(padded));

  // Nothing buffered: no window, the text decoded and cleared.
  EXPECT_EQ(engine.finish(), "");
  EXPECT_EQ(testing::debugFeatures(engine, loaded.dir).size(), 128u * 17);
  // Times keep counting: the next window is window 1 ("seven" at frame 0 → 80 ms).
  engine.process(bufferOf(streamSamples(0, 2560)));
  EXPECT_EQ(engine.getTokenTimestampsMs(), Ints{80});
  EXPECT_EQ(engine.finish(), "seven");
}

TEST(StreamingEouLifecycle, ResetAndCleanupKeepTheCallbacks) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(size, scriptOf(size, 4, {{0, {tokenFrame(2)}}, {1, {tokenFrame(7)}}, {2, {eouFrame()}}}), 0,
                      true);
  auto& engine = *loaded.engine;
  Texts partials, eous;
  engine.setPartialCallback([&](const std::string& t) { partials.push_back(t); });
  engine.setEouCallback([&](const std::string& t) { eous.push_back(t); });
  const auto threeWindows = bufferOf(streamSamples(0, 2560 + 2 * 1280));
  engine.process(threeWindows);
  EXPECT_EQ(partials, (Texts{"two", "two seven"}));
  EXPECT_EQ(eous, Texts{"two seven"});
  EXPECT_TRUE(engine.eouDetected());

  engine.reset();
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_FALSE(engine.eouDetected());
  EXPECT_TRUE(engine.getTokenTimestampsMs().empty());
  EXPECT_TRUE(engine.getEouTimestampsMs().empty());
  EXPECT_TRUE(testing::debugFeatures(engine, loaded.dir).empty());
  EXPECT_EQ(engine.eouDebounceMs(), 0);
  // Caches, decoder and counters start over: the script from window 0, at 0 ms.
  partials.clear();
  eous.clear();
  engine.process(threeWindows);
  EXPECT_EQ(partials, (Texts{"two", "two seven"}));
  EXPECT_EQ(eous, Texts{"two seven"});
  EXPECT_EQ(engine.getTokenTimestampsMs(), (Ints{0, 80}));
  EXPECT_EQ(engine.getEouTimestampsMs(), Ints{240});

  engine.cleanup();
  EXPECT_EQ(engine.getPartialTranscript(), "");
  engine.appendAudio(threeWindows);
  try {
    engine.processBufferedAudio();
    ADD_FAILURE() << "processed without models";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.errorCase(), ASRError::Case::notInitialized);
  }
  engine.loadModels(loaded.dir.path());  // loading empties the buffer
  partials.clear();
  eous.clear();
  engine.process(threeWindows);
  EXPECT_EQ(partials, (Texts{"two", "two seven"}));
  EXPECT_EQ(eous, Texts{"two seven"});
}

// The stream's result record: each token's piece with its start and one frame later, and the
// confirmed ends of utterance, in seconds; finish() hands them over and empties them.
TEST(StreamingEouLifecycle, ResultRecord) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(
      size, scriptOf(size, 4, {{0, {tokenFrame(2)}}, {1, {testing::twoTokens(7, 4000)}}, {2, {eouFrame()}}}), 0);
  StreamingEouStream& stream = loaded.engine->stream();
  stream.process(bufferOf(streamSamples(0, 2560 + 2 * 1280)));
  const StreamingRecognitionResult expected{
      "two seven",
      {{"\u2581two", 0.0, 0.04}, {"\u2581seven", 0.08, 0.08 + 0.04}, {"<id:4000>", 0.08, 0.08 + 0.04}},
      {0.24}};
  EXPECT_EQ(stream.partialResult(), expected);
  EXPECT_EQ(stream.finish(), expected);
  EXPECT_EQ(stream.partialResult(), StreamingRecognitionResult{});
}

TEST(StreamingEouLifecycle, BeforeLoading) {
  StreamingEouAsrManager engine;
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.finish(), "");
  engine.appendAudio(bufferOf(streamSamples(0, 1000)));
  engine.processBufferedAudio();  // less than a window: nothing to run
  engine.injectSilence(0.1);
  EXPECT_THROW(engine.processBufferedAudio(), ASRError);
  EXPECT_THROW(engine.finish(), ASRError);
}

TEST(StreamingEouLifecycle, InjectSilenceAppendsZeros) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(size, scriptOf(size, 1, {}), 1280, true);
  auto& engine = *loaded.engine;
  for (double bad : {-1.0, std::nan(""), double(INFINITY), -double(INFINITY), 0.0}) engine.injectSilence(bad);
  engine.processBufferedAudio();
  EXPECT_TRUE(testing::debugFeatures(engine, loaded.dir).empty());
  engine.injectSilence(0.16);  // 2560 zeros
  engine.processBufferedAudio();
  EXPECT_EQ(testing::debugFeatures(engine, loaded.dir), windowMel(std::vector<float>(2560, 0.0f)));
}

}  // namespace streaming_eou_engine_test
}  // namespace
}  // namespace sonveil
