// The engine's schedule, lifecycle and input path through a synthetic recognizer.
#include <future>

#include "sliding_window_support.h"

namespace sonveil {
namespace {
namespace sliding_window_engine_test {

using testing::WindowCall;
using testing::WindowScript;
using Calls = std::vector<WindowCall>;

class SlidingWindowEngine : public ::testing::Test {
 protected:
  testing::Engine startRecording(const SlidingWindowAsrConfig& config = SlidingWindowAsrConfig::defaultConfig()) {
    testing::Engine engine = testing::loadedEngine(recognizer_, config);
    engine->setWindowDecoderForTesting(recorder_.decoder());
    engine->startStreaming();
    return engine;
  }

  testing::Recognizer recognizer_ = testing::wordRecognizer(AsrModelVersion::v3);
  WindowScript recorder_;
};

TEST_F(SlidingWindowEngine, ScheduleWhileStreamingAndAtTheEnd) {
  struct Case {
    int64_t samples;
    Calls whileStreaming;
    Calls atTheEnd;
  };
  const std::vector<Case> cases = {
      // The first window has no left context; the last covers the same samples for the final 2 s.
      {208000, {{0, 208000, false}}, {{0, 208000, true}}},
      {320000, {{0, 208000, false}}, {{112000, 320000, true}}},
      // Shorter than a chunk and the right context: one last window from sample 0.
      {80000, {}, {{0, 80000, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    recorder_.clear();
    testing::Engine engine = startRecording();
    const auto updates = engine->transcriptionUpdates();
    testing::streamSilence(*engine, c.samples);
    for (size_t i = 0; i < c.whileStreaming.size(); ++i) ASSERT_TRUE(updates->receive());
    EXPECT_EQ(recorder_.calls(), c.whileStreaming);
    EXPECT_EQ(engine->finish(), "");
    Calls all = c.whileStreaming;
    all.insert(all.end(), c.atTheEnd.begin(), c.atTheEnd.end());
    EXPECT_EQ(recorder_.calls(), all);
  }
}

TEST_F(SlidingWindowEngine, BufferKeepsAudioFromTheLastWindowOn) {
  testing::Engine engine = startRecording();
  const auto updates = engine->transcriptionUpdates();
  const auto after = [&](int64_t totalSamples, int64_t windows) {
    const int64_t sent = engine->streamState().bufferStartIndex + engine->streamState().bufferedSamples;
    testing::streamSilence(*engine, totalSamples - sent);
    for (int64_t i = 0; i < windows; ++i) EXPECT_TRUE(updates->receive());
    return engine->streamState();
  };
  auto state = after(208000, 1);
  EXPECT_EQ(state.bufferStartIndex, 0);
  EXPECT_EQ(state.nextWindowCenterStart, 176000);
  state = after(384000, 1);
  EXPECT_EQ(state.bufferStartIndex, 144000);
  EXPECT_EQ(state.bufferedSamples, 240000);
  state = after(560000, 1);
  EXPECT_EQ(state.bufferStartIndex, 320000);
  EXPECT_EQ(recorder_.calls(), (Calls{{0, 208000}, {144000, 384000}, {320000, 560000}}));
  engine->finish();
}

TEST_F(SlidingWindowEngine, FinishReturnsTheDecodedTokenStream) {
  // 40 s with a word every 7 frames; the windows start on whole frames.
  const std::vector<testing::FrameWord> script = testing::wordScript(3, 490);
  testing::Engine engine = startRecording(testing::frameAlignedConfig());
  const auto updates = engine->transcriptionUpdates();
  testing::stream(*engine, testing::wordAudio(640000, script), 12800);
  EXPECT_EQ(engine->finish(), testing::scriptText(script));
  EXPECT_EQ(engine->finish(), testing::scriptText(script)) << "a second finish gives the same text";

  const std::vector<testing::Update> received = testing::drain(updates);
  ASSERT_EQ(received.size(), recorder_.calls().size());
  // Every token of the stream came in exactly one update, with stream-time timings.
  std::vector<int64_t> ids;
  for (const testing::Update& update : received) {
    ids.insert(ids.end(), update.tokenIds.begin(), update.tokenIds.end());
    EXPECT_EQ(update.tokenTimings.size(), update.tokenIds.size());
    EXPECT_FALSE(update.ctcDetectedTerms);
  }
  const auto state = engine->streamState();
  EXPECT_EQ(state.accumulatedTokens.size(), script.size());
  EXPECT_EQ(state.accumulatedTokenTimestamps.size(), script.size());
  EXPECT_EQ(state.accumulatedTokenTimestamps.back(), script.back().frame);
  EXPECT_GE(ids.size(), script.size());
  EXPECT_EQ(received[1].tokenTimings.front().startTime >= 9.6 - 1.6, true) << "stream seconds";
}

TEST_F(SlidingWindowEngine, ResetBetweenWindowsStartsAtSampleZero) {
  testing::Engine engine = startRecording();
  const auto updates = engine->transcriptionUpdates();
  testing::streamSilence(*engine, 208000);
  ASSERT_TRUE(updates->receive());
  engine->reset();
  const auto state = engine->streamState();
  EXPECT_EQ(state.bufferStartIndex + state.bufferedSamples + state.nextWindowCenterStart, 0);
  testing::streamSilence(*engine, 208000);
  ASSERT_TRUE(updates->receive());
  const Calls calls = recorder_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], (WindowCall{0, 208000}));
  EXPECT_FALSE(calls[1].warmDecoder);
  engine->finish();
}

TEST_F(SlidingWindowEngine, SecondStartWhileStreamingDecodesEachWindowOnce) {
  testing::Engine engine = startRecording();
  const auto updates = engine->transcriptionUpdates();
  testing::streamSilence(*engine, 200000);
  engine->startStreaming();
  engine->startStreaming(AudioSource::system);
  EXPECT_EQ(engine->source(), AudioSource::system);
  testing::streamSilence(*engine, 184000);
  engine->finish();
  const Calls calls = recorder_.calls();
  EXPECT_EQ(calls, (Calls{{0, 208000}, {144000, 384000}, {176000, 384000, true}}));
}

TEST_F(SlidingWindowEngine, WindowDecodedAcrossAResetIsDropped) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> windows{0};
  testing::Engine engine = testing::loadedEngine(recognizer_);
  engine->setWindowDecoderForTesting([&](AsrManager&, const SlidingWindowAsrManager::WindowRequest& request,
                                         TdtDecoderState&, const platform::CancellationToken&) {
    const int index = windows++;
    if (index == 0) {
      entered.set_value();
      released.wait();
    }
    if (index == 1) {
      EXPECT_TRUE(request.previousTokens.empty()) << "the dropped window's tokens were not kept";
    }
    return AsrManager::WindowResult{{1}, {0}, {0.9f}, 188, 0};
  });
  engine->startStreaming();
  const auto updates = engine->transcriptionUpdates();
  testing::streamSilence(*engine, 208000);
  entered.get_future().wait();
  engine->reset();  // answers while the window decodes
  release.set_value();
  testing::streamSilence(*engine, 208000);
  ASSERT_TRUE(updates->receive());
  // Only the window of the new stream counts; it started again at sample 0.
  const auto state = engine->streamState();
  EXPECT_EQ(state.accumulatedTokens, std::vector<int64_t>{1});
  EXPECT_EQ(state.processedChunks, 1);
  EXPECT_EQ(state.nextWindowCenterStart, 176000);
  engine->finish();
  EXPECT_EQ(windows.load(), 3);
}

TEST_F(SlidingWindowEngine, UnconvertibleBufferIsSkipped) {
  testing::Engine engine = startRecording();
  testing::LogCapture log;
  testing::streamSilence(*engine, 100000);
  AudioPCMBuffer broken(AudioFormat{16000, 3, AudioCommonFormat::int16, false}, 160);
  broken.setFrameLength(160);
  engine->streamAudio(broken);
  testing::streamSilence(*engine, 108000);
  EXPECT_EQ(engine->finish(), "");
  // Its audio is missing from the timeline; the decoder was not reset.
  EXPECT_EQ(recorder_.calls(), (Calls{{0, 208000}, {0, 208000, true}}));
  const auto errors = log.lines("SlidingWindowASR", platform::LogType::error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("Audio buffer processing error: Audio buffer processing failed: ", 0), 0u) << errors[0];
  const auto infos = log.lines("SlidingWindowASR", platform::LogType::info);
  EXPECT_NE(std::find(infos.begin(), infos.end(), "Recovering from audio buffer error"), infos.end());
  EXPECT_EQ(std::find(infos.begin(), infos.end(), "Successfully reset decoder state during error recovery"), infos.end());
}

TEST_F(SlidingWindowEngine, LifecycleEdges) {
  // finish() of an engine that never started.
  testing::Engine idle = testing::loadedEngine(recognizer_);
  EXPECT_EQ(idle->finish(), "");

  // Starting needs a recognizer and a valid configuration.
  testing::Engine empty = SlidingWindowAsrManager::create();
  EXPECT_THROW(empty->startStreaming(), ASRError);
  testing::Engine oversized = testing::loadedEngine(recognizer_, SlidingWindowAsrConfig(12.0, 1.0, 2.0, 2.0, 10.0, 0.85));
  EXPECT_THROW(oversized->startStreaming(), SlidingWindowAsrError);

  // After finish() the engine takes no more audio; a new start flushes what is left.
  testing::Engine engine = startRecording();
  testing::streamSilence(*engine, 80000);
  engine->finish();
  testing::streamSilence(*engine, 300000);
  engine->startStreaming();
  EXPECT_EQ(engine->finish(), "");
  EXPECT_EQ(recorder_.calls(), (Calls{{0, 80000, true}}));

  // cancel() ends the update stream; cleanup() lets the recognizer go.
  testing::Engine cancelled = startRecording();
  const auto updates = cancelled->transcriptionUpdates();
  cancelled->cancel();
  EXPECT_FALSE(updates->receive());
  cancelled->cleanup();
  EXPECT_THROW(cancelled->startStreaming(), ASRError);
}

}  // namespace sliding_window_engine_test
}  // namespace
}  // namespace sonveil
