#include <gtest/gtest.h>

#include <atomic>

#include "sonveil/runtime/shared_errors.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "unified_engine_support.h"

namespace sonveil {
namespace {
namespace unified_offline_engine_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;
using testing::errorOf;
using testing::everyFrames;
using testing::FrameToken;
using testing::LoadedUnifiedOffline;
using testing::LogCapture;
using testing::TempDir;
using testing::unifiedToneAudio;
using Script = std::vector<FrameToken>;

// Records the valid mel length of every window, then runs the encoder.
struct WindowLog {
  std::vector<int32_t> melLengths;
  std::function<void()> whileEncoding;

  StreamingPrediction seam() {
    return [this](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
      melLengths.push_back(static_cast<int32_t>(inputs->featureValue("mel_length")->multiArrayValue()->value(0)));
      if (whileEncoding) whileEncoding();
      return compatPrediction(model, std::move(inputs)).get();
    };
  }
};

const std::string kNotInitialized = "AsrManager not initialized. Call initialize() first.";

TEST(UnifiedOffline, WindowsOfARecording) {
  LoadedUnifiedOffline loaded;
  WindowLog windows;
  loaded.engine->stream().setEncoderPredictionForTesting(windows.seam());
  const Script script{{3, 1}, {10, 2}, {11, 10}, {186, 4}};
  const struct {
    int64_t samples;
    std::vector<int32_t> melLengths;
    std::string text;
  } cases[] = {{239360, {1496}, "one twos four"},
               {239361, {1496, 200}, "one twos four"},
               {100, {0}, ""},
               {0, {}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    windows.melLengths.clear();
    EXPECT_EQ(loaded.engine->transcribe(unifiedToneAudio(script, c.samples)), c.text);
    EXPECT_EQ(windows.melLengths, c.melLengths);
  }
}

TEST(UnifiedOffline, SeamsNeitherDoubleNorLoseWords) {
  LoadedUnifiedOffline loaded;
  // 30 s: three windows (0, 207,360 and 414,720) with tokens inside both overlaps.
  const Script script = everyFrames(2, 370, 7);
  const auto result = loaded.engine->transcribeWithTimings(unifiedToneAudio(script, 480000));
  EXPECT_EQ(result.text, testing::digitText(script));
  ASSERT_EQ(result.tokenTimings.size(), script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_DOUBLE_EQ(result.tokenTimings[i].startTime, static_cast<double>(script[i].frame) * 0.08) << i;
    EXPECT_EQ(result.tokenTimings[i].tokenId, script[i].token);
    EXPECT_EQ(result.tokenTimings[i].confidence, testing::kScriptedTokenProb);
  }
  EXPECT_EQ(result.tokenTimings.front().token, " zero");
}

TEST(UnifiedOffline, TokenTimings) {
  const ParakeetVocabulary vocabulary{{1, "\u2581a"}, {2, "b"}, {3, "\u2581c\u2581d"}};
  auto timings = [&](const ChunkTokens& tokens, std::optional<double> clip) {
    return UnifiedAsrManager::tokenTimings(tokens, 0.08, vocabulary, clip);
  };
  // Two tokens on frame 10: the first ends where the second starts.
  EXPECT_EQ(timings({{1, 10, 0.5f, 0}, {2, 10, 0.25f, 0}}, std::nullopt),
            (std::vector<TokenTiming>{{" a", 1, 0.8, 0.8, 0.5f}, {"b", 2, 0.8, 0.88, 0.25f}}));
  // A token starting inside the previous one clips its end.
  const auto clipped = timings({{1, 10, 1, 0}, {2, 11, 1, 0}, {3, 11, 1, 0}}, std::nullopt);
  EXPECT_DOUBLE_EQ(clipped[0].endTime, 0.88);
  EXPECT_DOUBLE_EQ(clipped[1].endTime, 0.88);
  EXPECT_EQ(clipped[2].token, " c d");
  // The last token of a 14.96 s clip on frame 187.
  const auto last = timings({{1, 186, 1, 0}, {2, 187, 1, 0}}, 14.96);
  EXPECT_DOUBLE_EQ(last[1].startTime, 14.96);
  EXPECT_DOUBLE_EQ(last[1].endTime, 14.96);
  EXPECT_DOUBLE_EQ(last[0].endTime, 14.96);
  // Ids without a piece, and an empty vocabulary.
  EXPECT_EQ(timings({{7, 3, 1, 0}}, std::nullopt), std::vector<TokenTiming>{});
  EXPECT_TRUE(UnifiedAsrManager::tokenTimings({{1, 3, 1, 0}}, 0.08, {}, std::nullopt).empty());
}

TEST(UnifiedOffline, TokensWithoutAPieceGiveNeitherTextNorTiming) {
  LoadedUnifiedOffline loaded;
  const auto result = loaded.engine->transcribeWithTimings(unifiedToneAudio({{5, 3}, {20, 11}, {30, 4}}, 100000));
  EXPECT_EQ(result.text, "three four");
  ASSERT_EQ(result.tokenTimings.size(), 2u);
  EXPECT_DOUBLE_EQ(result.tokenTimings[1].startTime, 2.4);
  EXPECT_DOUBLE_EQ(result.tokenTimings[0].endTime, 0.48);
}

TEST(UnifiedOffline, StreamingProtocol) {
  LoadedUnifiedOffline loaded;
  UnifiedAsrManager& engine = *loaded.engine;
  EXPECT_EQ(engine.displayName(), "Parakeet Unified 0.6B (offline 15s batch)");
  std::vector<std::string> reported;
  engine.setPartialTranscriptCallback([&](const std::string& text) { reported.push_back(text); });

  // Nothing appended: the empty text, reported all the same.
  EXPECT_EQ(engine.finish(), "");
  EXPECT_EQ(reported, (std::vector<std::string>{""}));

  const auto audio = unifiedToneAudio({{4, 7}, {45, 8}}, 64000);
  EXPECT_EQ(engine.transcribe(audio), "seven eight");
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(reported.size(), 1u);

  engine.processBufferedAudio();
  engine.appendAudio(testing::bufferOf({audio.begin(), audio.begin() + 30000}));
  engine.appendAudio(testing::bufferOf({audio.begin() + 30000, audio.end()}));
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.finish(), "seven eight");
  EXPECT_EQ(engine.getPartialTranscript(), "seven eight");
  EXPECT_EQ(reported.back(), "seven eight");
  // The buffer was consumed.
  EXPECT_EQ(engine.finish(), "");

  engine.appendAudio(testing::bufferOf(audio));
  engine.reset();
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.finish(), "");

  engine.appendAudio(testing::bufferOf(audio));
  EXPECT_EQ(engine.finish(), "seven eight");
  LogCapture log("UnifiedOffline");
  engine.cleanup();
  EXPECT_EQ(log.messages(platform::LogType::info), (std::vector<std::string>{"UnifiedAsrManager resources cleaned up"}));
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(errorOf([&] { engine.finish(); }), kNotInitialized);
  EXPECT_EQ(errorOf([&] { engine.transcribe(audio); }), kNotInitialized);
  EXPECT_EQ(errorOf([&] { engine.transcribeWithTimings(audio); }), kNotInitialized);

  // A new load makes it work again.
  engine.loadModels(loaded.dir.path());
  EXPECT_EQ(engine.transcribe(audio), "seven eight");
}

TEST(UnifiedOffline, AFailingWindowDiscardsEverything) {
  LoadedUnifiedOffline loaded;
  UnifiedAsrManager& engine = *loaded.engine;
  // The second window hears a token the decoder cannot take.
  Script script = everyFrames(2, 300, 9);
  script.push_back({305, testing::kFailingToken});
  const auto audio = unifiedToneAudio(script, 400000);
  WindowLog windows;
  engine.stream().setEncoderPredictionForTesting(windows.seam());
  EXPECT_ANY_THROW(engine.transcribe(audio));
  EXPECT_EQ(windows.melLengths.size(), 2u);

  engine.appendAudio(testing::bufferOf(audio));
  EXPECT_ANY_THROW(engine.finish());
  EXPECT_EQ(engine.getPartialTranscript(), "");
  // The audio stayed for another try.
  EXPECT_ANY_THROW(engine.finish());
  engine.reset();
  EXPECT_EQ(engine.finish(), "");
}

TEST(UnifiedOffline, EncoderWithoutItsLength) {
  LoadedUnifiedOffline loaded({.encoder = {.withLength = false}});
  EXPECT_EQ(errorOf([&] { loaded.engine->transcribe(unifiedToneAudio({{3, 1}}, 16000)); }),
            "ASR processing failed: Unified encoder failed to produce output");
}

TEST(UnifiedOffline, CleanupDuringAWindowFailsTheNextWindow) {
  LoadedUnifiedOffline loaded;
  WindowLog windows;
  windows.whileEncoding = [&] { loaded.engine->cleanup(); };
  loaded.engine->stream().setEncoderPredictionForTesting(windows.seam());
  // One window: its own references carry it through.
  EXPECT_EQ(loaded.engine->transcribeWithTimings(unifiedToneAudio({{3, 1}}, 16000)).text, "one");

  loaded.engine->loadModels(loaded.dir.path());
  EXPECT_EQ(errorOf([&] { loaded.engine->transcribe(unifiedToneAudio({{3, 1}}, 300000)); }), kNotInitialized);
  EXPECT_EQ(windows.melLengths.size(), 2u);
}

TEST(UnifiedOffline, ComputeUnitsOfTheModels) {
  auto configured = [](MLComputeUnits units) {
    coreml::MLModelConfiguration configuration;
    configuration.computeUnits = units;
    return configuration;
  };
  const struct {
    UnifiedEncoderPrecision precision;
    MLComputeUnits asked, encoder;
  } cases[] = {{UnifiedEncoderPrecision::int8, MLComputeUnits::all, MLComputeUnits::cpuAndNeuralEngine},
               {UnifiedEncoderPrecision::fp16, MLComputeUnits::all, MLComputeUnits::all},
               {UnifiedEncoderPrecision::int8, MLComputeUnits::cpuAndGPU, MLComputeUnits::cpuAndGPU}};
  for (const auto& c : cases) {
    TempDir dir;
    testing::writeUnifiedOfflineFolder(dir.path(), {.int8 = c.precision == UnifiedEncoderPrecision::int8});
    UnifiedAsrManager engine(configured(c.asked), UnifiedConfig{}, c.precision);
    engine.loadModels(dir.path());
    const auto units = engine.loadedComputeUnits();
    EXPECT_EQ(units.encoder, c.encoder);
    EXPECT_EQ(units.decoder, MLComputeUnits::cpuOnly);
    EXPECT_EQ(units.jointDecision, MLComputeUnits::cpuOnly);
  }
  const UnifiedAsrManager defaults;
  EXPECT_EQ(defaults.mlConfiguration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(defaults.mlConfiguration().allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(defaults.loadedComputeUnits().encoder, std::nullopt);
}

TEST(UnifiedOffline, LoadingLogsAndFailures) {
  TempDir dir;
  testing::writeUnifiedOfflineFolder(dir.path());
  {
    LogCapture log("UnifiedOffline");
    UnifiedAsrManager engine;
    engine.loadModels(dir.path());
    EXPECT_EQ(log.messages(platform::LogType::info),
              (std::vector<std::string>{
                  "Loading Parakeet Unified offline CoreML models from " + dir.path().string() + "...",
                  "Parakeet Unified offline models loaded (15 s window, 2 s overlap)."}));
  }
  fs::remove_all(dir.path() / "parakeet_unified_encoder_int8.mlmodelc");
  for (auto precision : {UnifiedEncoderPrecision::int8, UnifiedEncoderPrecision::fp16}) {
    LogCapture log("UnifiedOffline");
    UnifiedAsrManager engine(std::nullopt, UnifiedConfig{}, precision);
    const std::string error = errorOf([&] { engine.loadModels(dir.path()); });
    EXPECT_FALSE(error.empty());
    const auto errors = log.messages(platform::LogType::error);
    if (precision == UnifiedEncoderPrecision::int8) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0],
                "int8 unified encoder failed to load. On some A-series chips (A16 verified) it cannot build an "
                "execution plan on any compute unit even from an intact download \u2014 retry with encoderPrecision: "
                ".fp16. Underlying error: " +
                    error);
    } else {
      EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(errorOf([&] { engine.transcribe(std::vector<float>(100)); }), kNotInitialized);
  }
}

TEST(UnifiedOffline, DownloadsIntoTheRepositoryFolder) {
  testing::LocalHub local;
  TempDir built;
  testing::writeUnifiedOfflineFolder(built.path());
  testing::publishModelFolder(local.hub, Repo(Repo::parakeetUnified).remotePath(), built.path(), "");
  UnifiedAsrManager engine;
  engine.loadModels();
  const fs::path folder = local.data.path() / "Sonveil/Models/parakeet-unified-en-0.6b";
  EXPECT_TRUE(fs::exists(folder / "parakeet_unified_encoder_int8.mlmodelc"));
  EXPECT_TRUE(fs::exists(folder / "vocab.json"));
  EXPECT_EQ(engine.transcribe(unifiedToneAudio({{3, 6}}, 20000)), "six");

  TempDir root;
  coreml::MLModelConfiguration gpu;
  gpu.computeUnits = MLComputeUnits::cpuAndGPU;
  UnifiedAsrManager own;
  own.loadModels(root.path(), gpu, nullptr);
  EXPECT_EQ(own.mlConfiguration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_TRUE(fs::exists(root.path() / "parakeet-unified-en-0.6b/parakeet_unified_decoder.mlmodelc"));
}

}  // namespace unified_offline_engine_test
}  // namespace
}  // namespace sonveil
