#include <gtest/gtest.h>

#include "nemotron_engine_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace nemotron_engine_test {

using testing::bufferOf;
using testing::EncoderInputs;
using testing::LoadedNemotron;
using testing::nemotronScript;
using testing::NemotronFrame;
using testing::streamSamples;
using testing::tokenOf;
using Ids = std::vector<int64_t>;
using Texts = std::vector<std::string>;
using Shape = std::vector<int64_t>;

const NemotronStreamingConfig kSmall = testing::smallNemotronConfig();
constexpr std::size_t kChunk = 2560;  // kSmall.chunkSamples()

std::vector<double> startTimes(const std::vector<TokenTiming>& timings) {
  std::vector<double> times;
  for (const auto& timing : timings) {
    EXPECT_DOUBLE_EQ(timing.endTime - timing.startTime, 0.08);
    EXPECT_EQ(timing.confidence, 1.0f);
    times.push_back(timing.startTime);
  }
  return times;
}

TEST(NemotronEngine, DecodesChunksIntoTokensTimesAndTranscripts) {
  // Chunk 0 says "one" on frame 0, chunk 1 nothing, chunk 2 "two" and "s" on frames 0 and 1.
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 3, {{0, {tokenOf(kSmall, 1)}},
                                                           {2, {tokenOf(kSmall, 2), tokenOf(kSmall, 10)}}}));
  auto& engine = *loaded.engine;
  EXPECT_EQ(engine.displayName(), "Nemotron 0.6B (160ms)");
  Texts partials;
  Texts seen;
  // The callback may call back into the engine.
  engine.setPartialTranscriptCallback([&](const std::string& text) {
    partials.push_back(text);
    seen.push_back(engine.getPartialTranscript());
  });
  EXPECT_EQ(engine.process(bufferOf(streamSamples(0, 2000))), "");
  EXPECT_EQ(engine.processedChunks(), 0);
  EXPECT_EQ(engine.process(bufferOf(streamSamples(2000, 3 * kChunk - 2000 + 100))), "");

  EXPECT_EQ(partials, (Texts{"one", "one twos"})) << "no callback for the chunk without tokens";
  EXPECT_EQ(seen, partials);
  EXPECT_EQ(engine.processedChunks(), 3);
  EXPECT_EQ(engine.absoluteFrameBase(), 6);
  const auto timings = engine.getTokenTimings();
  EXPECT_EQ(testing::tokenIds(timings), (Ids{1, 2, 10}));
  EXPECT_EQ(testing::tokenTexts(timings), (Texts{"\u2581one", "\u2581two", "s"}));
  EXPECT_EQ(startTimes(timings), (std::vector<double>{0.0, 0.08 * 4, 0.08 * 5}));

  // The 100 samples left make one last chunk (script row 0 again).
  const auto finished = engine.finishWithTokenTimings();
  EXPECT_EQ(finished.text, "one twos one");
  EXPECT_EQ(startTimes(finished.timings), (std::vector<double>{0.0, 0.32, 0.40, 0.08 * 6}));
  EXPECT_EQ(partials.back(), "one twos one");
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_TRUE(engine.getTokenTimings().empty());
  EXPECT_EQ(engine.processedChunks(), 4);

  const auto again = engine.finishWithTokenTimings();
  EXPECT_EQ(again.text, "");
  EXPECT_TRUE(again.timings.empty());
  EXPECT_EQ(engine.processedChunks(), 4) << "an empty buffer runs no model";

  // The stream goes on after finish(): times continue from the frame base (chunks 4 and 5 are
  // script rows 1 and 2).
  engine.process(bufferOf(streamSamples(0, 2 * kChunk)));
  EXPECT_EQ(startTimes(engine.getTokenTimings()), (std::vector<double>{0.08 * 10, 0.08 * 11}));
}

TEST(NemotronEngine, TenSymbolsPerFrameThenTheNextFrame) {
  const NemotronFrame alternating{1, 2};
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 1, {{0, {alternating, tokenOf(kSmall, 3)}}}));
  loaded.engine->process(bufferOf(streamSamples(0, kChunk)));
  const auto timings = loaded.engine->getTokenTimings();
  EXPECT_EQ(testing::tokenIds(timings), (Ids{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 3}));
  std::vector<double> expected(10, 0.0);
  expected.push_back(0.08);
  EXPECT_EQ(startTimes(timings), expected);
}

TEST(NemotronEngine, DecoderStartsFromTheBlankWithZeroStates) {
  for (bool fused : {false, true}) {
    SCOPED_TRACE(fused ? "fused" : "decoder and joint");
    LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 2, {{0, {tokenOf(kSmall, 5)}}}), {.fused = fused});
    auto& engine = *loaded.engine;
    // Per joint call: the token fed to the decoder and the size of the state it was given.
    std::vector<std::pair<int, float>> steps;
    engine.stream().setJointPredictionForTesting(
        [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
          EXPECT_EQ(model.modelDescription().input("token") != nullptr, fused) << "the path taken at every step";
          if (fused) {
            const auto h = testing::inputArray(*inputs, "h_in")->toFloatVector();
            const auto c = testing::inputArray(*inputs, "c_in")->toFloatVector();
            float size = 0;
            for (float v : h) size += std::fabs(v);
            for (float v : c) size += std::fabs(v);
            steps.emplace_back(static_cast<int>(testing::inputArray(*inputs, "token")->value(0)), size);
          } else {
            const auto decoder = testing::inputArray(*inputs, "decoder");
            EXPECT_EQ(decoder->shape(), (Shape{1, 16, 1}));
            steps.emplace_back(static_cast<int>(decoder->value(0)), static_cast<float>(decoder->value(1)));
          }
          return testing::modelPrediction(model, std::move(inputs));
        });
    engine.process(bufferOf(streamSamples(0, 2 * kChunk)));
    // Chunk 0: blank, then 5 on frame 0 and blank after it on frame 1; chunk 1 goes on from 5.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0], std::make_pair(12, 0.0f));
    for (std::size_t i = 1; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].first, 5) << i;
      EXPECT_GT(steps[i].second, 0.0f) << i;
    }
    EXPECT_EQ(engine.finish(), "five");

    // A reset starts again from the blank with zero states.
    engine.reset();
    steps.clear();
    engine.process(bufferOf(streamSamples(0, kChunk)));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], std::make_pair(12, 0.0f));
  }
}

TEST(NemotronEngine, MelCacheCarriesTheLastFramesOfTheChunkBefore) {
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 1, {}));
  auto& engine = *loaded.engine;
  EncoderInputs recorded;
  engine.stream().setEncoderPredictionForTesting(recorded.seam());
  engine.process(bufferOf(streamSamples(0, 2 * kChunk + 100)));
  engine.finish();
  ASSERT_EQ(recorded.mels.size(), 3u);
  EXPECT_EQ(recorded.melLengths, (std::vector<int32_t>{19, 19, 19}));

  NemotronMelExtractor reference = NemotronMelExtractor::standard(16);
  std::vector<float> last = streamSamples(2 * kChunk, 100);
  last.resize(kChunk, 0.0f);
  const std::vector<coreml::MLMultiArrayPtr> chunkMels = {reference.melSpectrogram(streamSamples(0, kChunk)),
                                                          reference.melSpectrogram(streamSamples(kChunk, kChunk)),
                                                          reference.melSpectrogram(last)};
  for (std::size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE("chunk " + std::to_string(n));
    const auto& input = *recorded.mels[n];
    ASSERT_EQ(input.shape(), (Shape{1, 16, 19}));
    ASSERT_EQ(chunkMels[n]->shape(), (Shape{1, 16, 17}));
    for (int64_t m = 0; m < 16; ++m) {
      for (int64_t j = 0; j < 3; ++j) {
        // The first chunk has nothing before it; later ones start with the previous chunk's
        // last three frames, its 17th frame (left out of its own input) included.
        const double expected = n == 0 ? 0.0 : chunkMels[n - 1]->value({0, m, 14 + j});
        EXPECT_EQ(input.value({0, m, j}), expected) << m << "/" << j;
      }
      for (int64_t j = 0; j < 16; ++j) EXPECT_EQ(input.value({0, m, 3 + j}), chunkMels[n]->value({0, m, j}));
    }
  }
}

TEST(NemotronEngine, ChunkWithoutEncoderFrames) {
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 2, {{0, {tokenOf(kSmall, 7)}}, {1, {tokenOf(kSmall, 8)}}}));
  auto& engine = *loaded.engine;
  int calls = 0;
  EncoderInputs recorded;
  auto record = recorded.seam();
  engine.stream().setEncoderPredictionForTesting(
      [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
        auto output = record(model, std::move(inputs));
        if (++calls > 1) return output;
        auto features = output->dictionary();
        features["encoded"] = coreml::MLFeatureValue(testing::nemotronEncoded({}));
        return std::make_shared<coreml::MLDictionaryFeatureProvider>(features);
      });
  int callbacks = 0;
  engine.setPartialCallback([&](const std::string&) { ++callbacks; });
  engine.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(engine.absoluteFrameBase(), 0);
  EXPECT_EQ(engine.processedChunks(), 1);
  EXPECT_TRUE(engine.getTokenTimings().empty());

  // The caches and the mel cache moved on all the same: the next chunk is script row 1.
  engine.process(bufferOf(streamSamples(kChunk, kChunk)));
  EXPECT_EQ(engine.getPartialTranscript(), "eight");
  EXPECT_EQ(startTimes(engine.getTokenTimings()), (std::vector<double>{0.0}));
  EXPECT_NE(recorded.mels[1]->value({0, 0, 0}), 0.0);
}

TEST(NemotronEngine, FinishDecodesOneChunkAtMost) {
  struct Case {
    std::size_t buffered;
    std::vector<float> expectedChunk;
  };
  std::vector<float> padded = streamSamples(0, 100);
  padded.resize(kChunk, 0.0f);
  for (const Case& c : std::vector<Case>{{100, padded}, {kChunk + 100, streamSamples(0, kChunk)}}) {
    SCOPED_TRACE(c.buffered);
    LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 4)}}}));
    auto& engine = *loaded.engine;
    EncoderInputs recorded;
    engine.stream().setEncoderPredictionForTesting(recorded.seam());
    engine.appendAudio(bufferOf(streamSamples(0, c.buffered)));
    EXPECT_EQ(engine.finish(), "four");
    ASSERT_EQ(recorded.mels.size(), 1u);
    const auto mel = NemotronMelExtractor::standard(16).melSpectrogram(c.expectedChunk);
    for (int64_t m = 0; m < 16; ++m) {
      for (int64_t j = 0; j < 16; ++j) EXPECT_EQ(recorded.mels[0]->value({0, m, 3 + j}), mel->value({0, m, j}));
    }
    // Nothing is left for another chunk.
    EXPECT_EQ(engine.finish(), "");
    EXPECT_EQ(recorded.mels.size(), 1u);
  }
}

TEST(NemotronEngine, WithoutATokenizer) {
  testing::TempDir dir;
  testing::writeNemotronModelFolder(dir.path(), kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 3)}}}));
  std::ofstream(dir / "tokenizer.json") << "[]";
  StreamingNemotronAsrManager engine;
  EXPECT_THROW(engine.loadModels(dir.path()), std::exception);
  // The models stay loaded; a reset gives the stream its state.
  engine.reset();
  int callbacks = 0;
  engine.setPartialCallback([&](const std::string&) { ++callbacks; });
  engine.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(engine.getPartialTranscript(), "");
  const auto timings = engine.getTokenTimings();
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_EQ(timings[0].tokenId, 3);
  EXPECT_EQ(timings[0].token, "");
  EXPECT_THROW(engine.finish(), ASRError);
}

TEST(NemotronEngine, ResetAndCleanup) {
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 6), tokenOf(kSmall, 9)}}}));
  auto& engine = *loaded.engine;
  Texts partials;
  engine.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
  engine.process(bufferOf(streamSamples(0, kChunk + 500)));
  engine.reset();
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.processedChunks(), 0);
  EXPECT_EQ(engine.absoluteFrameBase(), 0);
  EXPECT_EQ(engine.finish(), "") << "the buffer was emptied";
  engine.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(partials, (Texts{"six nine", "six nine"})) << "the callback outlives a reset";
  EXPECT_EQ(startTimes(engine.getTokenTimings()), (std::vector<double>{0.0, 0.08}));

  testing::LogCapture log("NemotronStreaming");
  engine.cleanup();
  EXPECT_EQ(log.messages(platform::LogType::info), Texts{"StreamingNemotronAsrManager resources cleaned up"});
  EXPECT_EQ(engine.getPartialTranscript(), "");
  engine.appendAudio(bufferOf(streamSamples(0, kChunk)));
  for (auto operation : {+[](StreamingNemotronAsrManager& e) { e.processBufferedAudio(); },
                         +[](StreamingNemotronAsrManager& e) { e.finish(); },
                         +[](StreamingNemotronAsrManager& e) { e.process(bufferOf(streamSamples(0, 10))); }}) {
    try {
      operation(engine);
      ADD_FAILURE() << "ran without models";
    } catch (const ASRError& error) {
      EXPECT_STREQ(error.what(), "AsrManager not initialized. Call initialize() first.");
    }
  }
  // Loading again works, and the callback is still there.
  engine.loadModels(loaded.dir.path());
  engine.processBufferedAudio();
  EXPECT_EQ(partials.back(), "six nine");
}

TEST(NemotronEngine, UnloadedEngine) {
  StreamingNemotronAsrManager engine;
  EXPECT_EQ(engine.displayName(), "Nemotron 0.6B (2240ms)");
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.mlConfiguration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(engine.mlConfiguration().allowLowPrecisionAccumulationOnGPU);
  EXPECT_THROW(engine.process(bufferOf(streamSamples(0, 10))), ASRError);
  // process() kept nothing; appendAudio() buffers without models.
  engine.appendAudio(bufferOf(streamSamples(0, 10)));
  EXPECT_THROW(engine.finish(), ASRError);
}

}  // namespace nemotron_engine_test
}  // namespace
}  // namespace sonveil
