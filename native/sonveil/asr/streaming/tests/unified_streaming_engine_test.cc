#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "unified_engine_support.h"

namespace sonveil {
namespace {
namespace unified_streaming_engine_test {

namespace fs = std::filesystem;
using testing::EncoderCalls;
using testing::errorOf;
using testing::everyFrames;
using testing::FrameToken;
using testing::LoadedUnifiedStreaming;
using testing::LogCapture;
using testing::TempDir;
using testing::unifiedToneAudio;
using Script = std::vector<FrameToken>;

constexpr int64_t kWindow = 122880;

TEST(UnifiedStreaming, ALongStreamInUnevenBuffers) {
  LoadedUnifiedStreaming loaded;
  StreamingUnifiedAsrManager& engine = *loaded.engine;
  // 37 s; the last token lies in the right context of the last ordinary window.
  const int64_t total = 462 * 1280 + 640;
  const Script script = everyFrames(2, 461, 3);
  const auto audio = unifiedToneAudio(script, total);
  std::vector<std::string> partials;
  engine.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
  int64_t largestRetained = 0;
  testing::feed(engine, audio, {7000, 13001, 31111, 2500}, [&] {
    largestRetained = std::max(largestRetained, engine.stream().bufferState().samplesCount);
  });
  // One window before the end of the last planned window, plus what is not planned yet.
  EXPECT_LE(largestRetained, kWindow + 16640 + 31111);
  EXPECT_GT(engine.stream().bufferState().samplesGlobalStart, 0);

  const std::string full = testing::digitText(script);
  const std::string streamed = engine.getPartialTranscript();
  EXPECT_LT(streamed.size(), full.size());
  EXPECT_TRUE(full.starts_with(streamed)) << streamed;
  EXPECT_EQ(partials.back(), streamed);

  EXPECT_EQ(engine.finish(), full);
  EXPECT_EQ(partials.back(), full);
  const auto timings = engine.consumeTokenTimings();
  ASSERT_EQ(timings.size(), script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(timings[i].tokenId, script[i].token) << i;
    EXPECT_DOUBLE_EQ(timings[i].startTime, static_cast<double>(script[i].frame) * 0.08) << i;
  }
  EXPECT_TRUE(engine.consumeTokenTimings().empty());
  // Finished: a second finish returns the same transcript and decodes nothing.
  EXPECT_EQ(engine.finish(), full);
}

TEST(UnifiedStreaming, LessThanOneChunkWaitsForFinish) {
  LoadedUnifiedStreaming loaded;
  EncoderCalls calls;
  loaded.engine->stream().setEncoderPredictionForTesting(calls.seam());
  loaded.engine->appendAudio(testing::bufferOf(unifiedToneAudio({{3, 4}, {20, 5}}, 30000)));
  loaded.engine->processBufferedAudio();
  EXPECT_EQ(calls.count, 0);
  EXPECT_EQ(loaded.engine->getPartialTranscript(), "");
  EXPECT_EQ(loaded.engine->finish(), "four five");
  EXPECT_EQ(calls.count, 1);

  // An empty stream plans no window at all.
  loaded.engine->reset();
  EXPECT_EQ(loaded.engine->finish(), "");
  EXPECT_EQ(calls.count, 1);
}

TEST(UnifiedStreaming, PiecesMakeWords) {
  LoadedUnifiedStreaming loaded({.pieces = {{0, "\u2581hello"}, {1, "\u2581wor"}, {2, "ld"}}});
  loaded.engine->appendAudio(testing::bufferOf(unifiedToneAudio({{2, 0}, {5, 1}, {6, 2}}, 20000)));
  EXPECT_EQ(loaded.engine->finish(), "hello world");
  const auto words = loaded.engine->consumeWordTimings();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].word, "world");
  EXPECT_TRUE(loaded.engine->consumeTokenTimings().empty());
}

TEST(UnifiedStreaming, CallbacksOnlyForWindowsThatEmit) {
  LoadedUnifiedStreaming loaded;
  std::vector<std::string> partials;
  loaded.engine->setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
  // Windows without tokens: no callback. Then a token without a piece: the same transcript again.
  const auto audio = unifiedToneAudio({{45, 11}}, 60 * 1280);
  loaded.engine->appendAudio(testing::bufferOf({audio.begin(), audio.begin() + 40 * 1280}));
  loaded.engine->processBufferedAudio();
  EXPECT_TRUE(partials.empty());
  loaded.engine->appendAudio(testing::bufferOf({audio.begin() + 40 * 1280, audio.end()}));
  EXPECT_EQ(loaded.engine->finish(), "");
  EXPECT_EQ(partials, (std::vector<std::string>{""}));
  EXPECT_TRUE(loaded.engine->consumeTokenTimings().empty());
}

TEST(UnifiedStreaming, AWindowOutsideTheRetainedSamples) {
  LoadedUnifiedStreaming loaded;
  EncoderCalls calls;
  loaded.engine->stream().setEncoderPredictionForTesting(calls.seam());
  loaded.engine->appendAudio(testing::bufferOf(unifiedToneAudio({}, 40000)));
  loaded.engine->processBufferedAudio();
  EXPECT_EQ(calls.count, 1);
  loaded.engine->appendAudio(testing::bufferOf(unifiedToneAudio({}, 20000)));
  loaded.engine->stream().dropSamplesForTesting(100);
  EXPECT_EQ(errorOf([&] { loaded.engine->processBufferedAudio(); }),
            "ASR processing failed: Streaming window out of range (trimmed too aggressively)");
  // Planned all the same: not tried again.
  EXPECT_EQ(errorOf([&] { loaded.engine->processBufferedAudio(); }), "");
  EXPECT_EQ(calls.count, 1);
}

TEST(UnifiedStreaming, EncoderWithoutItsLength) {
  LoadedUnifiedStreaming loaded({.encoder = {.withLength = false}});
  loaded.engine->appendAudio(testing::bufferOf(unifiedToneAudio({{3, 1}}, 40000)));
  EXPECT_EQ(errorOf([&] { loaded.engine->processBufferedAudio(); }),
            "ASR processing failed: Unified encoder failed to produce output");
  EXPECT_EQ(errorOf([&] { loaded.engine->processBufferedAudio(); }), "");
}

TEST(UnifiedStreaming, ResetRestartsTimesAndTheDecoder) {
  LoadedUnifiedStreaming loaded;
  StreamingUnifiedAsrManager& engine = *loaded.engine;
  // The stream ends on 3, and the next one starts with 3: only a fresh decoder emits it.
  const auto audio = unifiedToneAudio({{5, 3}}, 30000);
  engine.appendAudio(testing::bufferOf(audio));
  EXPECT_EQ(engine.finish(), "three");
  engine.reset();
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_TRUE(engine.consumeTokenTimings().empty());
  engine.appendAudio(testing::bufferOf(audio));
  EXPECT_EQ(engine.finish(), "three");
  const auto timings = engine.consumeTokenTimings();
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_DOUBLE_EQ(timings[0].startTime, 0.4);

  LogCapture log("UnifiedStreaming");
  engine.cleanup();
  EXPECT_EQ(log.messages(platform::LogType::info),
            (std::vector<std::string>{"StreamingUnifiedAsrManager resources cleaned up"}));
  const std::string notInitialized = "AsrManager not initialized. Call initialize() first.";
  EXPECT_EQ(errorOf([&] { engine.processBufferedAudio(); }), notInitialized);
  EXPECT_EQ(errorOf([&] { engine.finish(); }), notInitialized);
  EXPECT_EQ(engine.getPartialTranscript(), "");
  engine.loadModels(loaded.dir.path());
  engine.appendAudio(testing::bufferOf(audio));
  EXPECT_EQ(engine.finish(), "three");
}

TEST(UnifiedStreaming, AudioComesInWhileTheEncoderRuns) {
  LoadedUnifiedStreaming loaded;
  StreamingUnifiedAsrManager& engine = *loaded.engine;
  const Script script = everyFrames(2, 120, 4);
  const auto audio = unifiedToneAudio(script, 125 * 1280);
  const auto first = static_cast<std::ptrdiff_t>(40000);
  bool appended = false;
  engine.stream().setEncoderPredictionForTesting(
      [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
        if (!appended) {
          appended = true;
          // From a capture thread: neither call waits for this prediction.
          auto other = std::async(std::launch::async, [&] {
            engine.appendAudio(testing::bufferOf({audio.begin() + first, audio.end()}));
            return engine.getPartialTranscript();
          });
          EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
          EXPECT_EQ(other.get(), "");
        }
        return compatPrediction(model, std::move(inputs)).get();
      });
  engine.appendAudio(testing::bufferOf({audio.begin(), audio.begin() + first}));
  engine.processBufferedAudio();
  EXPECT_TRUE(appended);
  // The samples that came in meanwhile were kept and planned after the first window.
  EXPECT_EQ(engine.finish(), testing::digitText(script));
}

TEST(UnifiedStreaming, NamesAndLoading) {
  EXPECT_EQ(StreamingUnifiedAsrManager(std::nullopt, UnifiedConfig::latency2080ms()).displayName(),
            "Parakeet Unified 0.6B (2080ms)");
  EXPECT_EQ(StreamingUnifiedAsrManager(std::nullopt, UnifiedConfig::latency640ms()).displayName(),
            "Parakeet Unified 0.6B (640ms)");

  TempDir dir;
  testing::writeUnifiedStreamingFolder(dir.path(), UnifiedConfig::latency640ms());
  EXPECT_TRUE(fs::exists(dir.path() / "parakeet_unified_encoder_streaming_70_7_1_int8.mlmodelc"));
  {
    LogCapture log("UnifiedStreaming");
    StreamingUnifiedAsrManager engine(std::nullopt, UnifiedConfig::latency640ms());
    engine.loadModels(dir.path());
    EXPECT_EQ(log.messages(platform::LogType::info),
              (std::vector<std::string>{"Loading Parakeet Unified CoreML models from " + dir.path().string() + "...",
                                        "Parakeet Unified models loaded (latency 640ms)."}));
    engine.appendAudio(testing::bufferOf(unifiedToneAudio({{2, 6}, {9, 7}, {30, 8}}, 50000)));
    engine.processBufferedAudio();
    EXPECT_EQ(engine.finish(), "six seven eight");
  }
  // The fp16 engine wants the encoder without the suffix; the int8 failure is logged.
  for (auto precision : {UnifiedEncoderPrecision::fp16, UnifiedEncoderPrecision::int8}) {
    LogCapture log("UnifiedStreaming");
    StreamingUnifiedAsrManager engine(std::nullopt, UnifiedConfig::latency2080ms(), precision);
    EXPECT_FALSE(errorOf([&] { engine.loadModels(dir.path()); }).empty());
    EXPECT_EQ(log.messages(platform::LogType::error).size(), precision == UnifiedEncoderPrecision::int8 ? 1u : 0u);
    EXPECT_EQ(errorOf([&] { engine.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
  }
}

// A geometry no window, array or decoder can be built from is refused when the engine is made,
// so nothing is fetched or loaded for it (a chunk of 0 frames would never move the windows on).
TEST(UnifiedStreaming, ABadConfigurationIsRefusedWhenTheEngineIsMade) {
  using Change = std::function<void(UnifiedConfig&)>;
  const std::vector<std::pair<Change, std::string>> refused{
      {[](auto& c) { c.chunkFrames = 0; }, "chunkFrames must be between 1 and 9223372036854775807, got 0"},
      {[](auto& c) { c.leftFrames = -1; }, "leftFrames must be between 0 and 9223372036854775807, got -1"},
      {[](auto& c) { c.rightFrames = -13; }, "rightFrames must be between 0 and 9223372036854775807, got -13"},
      {[](auto& c) { c.sampleRate = 0; }, "sampleRate must be between 1 and 9223372036854775807, got 0"},
      {[](auto& c) { c.frameSamples = 0; }, "frameSamples must be between 1 and 9223372036854775807, got 0"},
      {[](auto& c) { c.decoderHidden = 0; }, "decoderHidden must be between 1 and 2147483647, got 0"},
      {[](auto& c) { c.blankIdx = int64_t{1} << 40; },
       "blankIdx must be between -2147483648 and 2147483647, got 1099511627776"},
      {[](auto& c) { c.maxSymbolsPerFrame = -1; },
       "maxSymbolsPerFrame must be between 0 and 9223372036854775807, got -1"},
      {[](auto& c) { c.leftFrames = 2'000'000; },
       "a window of (leftFrames + chunkFrames + rightFrames) x frameSamples samples must fit 32 bits"},
  };
  for (const auto& [change, message] : refused) {
    SCOPED_TRACE(message);
    UnifiedConfig config = UnifiedConfig::latency1120ms();
    change(config);
    EXPECT_EQ(errorOf([&] { StreamingUnifiedAsrManager engine(std::nullopt, config); }),
              "ASR processing failed: Invalid Unified configuration: " + message);
    EXPECT_EQ(errorOf([&] { UnifiedAsrManager engine(std::nullopt, config); }),
              "ASR processing failed: Invalid Unified configuration: " + message);
  }
  // The presets, and no context on either side with no symbol per frame, are taken.
  UnifiedConfig bare = UnifiedConfig::latency320ms();
  bare.leftFrames = 0;
  bare.rightFrames = 0;
  bare.maxSymbolsPerFrame = 0;
  for (const UnifiedConfig& config : {UnifiedConfig::latency2080ms(), UnifiedConfig::latency1120ms(),
                                      UnifiedConfig::latency320ms(), UnifiedConfig::latency640ms(), bare}) {
    EXPECT_EQ(errorOf([&] { StreamingUnifiedAsrManager(std::nullopt, config).validate(); }), "");
  }
}

TEST(UnifiedStreaming, DownloadsTheEncoderOfItsPreset) {
  testing::LocalHub local;
  TempDir built;
  testing::writeUnifiedStreamingFolder(built.path(), UnifiedConfig::latency2080ms());
  testing::publishModelFolder(local.hub, Repo(Repo::parakeetUnified).remotePath(), built.path(), "");
  StreamingUnifiedAsrManager engine;
  engine.loadModels();
  EXPECT_TRUE(fs::exists(local.data.path() / "Sonveil/Models/parakeet-unified-en-0.6b" /
                         "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc"));
  engine.appendAudio(testing::bufferOf(unifiedToneAudio({{3, 2}}, 20000)));
  EXPECT_EQ(engine.finish(), "two");
}

}  // namespace unified_streaming_engine_test
}  // namespace
}  // namespace sonveil
