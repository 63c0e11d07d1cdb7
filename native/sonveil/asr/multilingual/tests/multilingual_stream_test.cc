#include <gtest/gtest.h>

#include "sonveil/asr/multilingual/tests/multilingual_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::testing {
namespace {
namespace multilingual_stream_test {

using Timings = std::vector<std::pair<std::string, double>>;

std::span<const float> span(const std::vector<float>& samples) { return std::span<const float>(samples); }

TEST(MultilingualStreamTest, UnloadedEngineRefusesAndKeepsNothing) {
  Manager engine;
  const std::vector<float> samples(100, 0.1f);
  EXPECT_THROW(engine.process(span(samples)), ASRError);
  EXPECT_EQ(engine.audioBufferState().samples, 0u);
  EXPECT_THROW(engine.finish(), ASRError);
  EXPECT_EQ(engine.getPartialTranscript(), "");
  EXPECT_EQ(engine.detectedLanguage(), std::nullopt);

  LoadedEngine loaded;
  loaded.engine->cleanup();
  EXPECT_THROW(loaded.engine->process(span(samples)), ASRError);
}

TEST(MultilingualStreamTest, WholeChunksAreDecodedWithALookAheadWhenBuffered) {
  LoadedEngine loaded;
  PredictionLog log(*loaded.engine);
  std::vector<float> audio = loaded.audio({1});
  const std::vector<float> head(audio.begin(), audio.end() - 1);
  EXPECT_EQ(loaded.engine->process(span(head)), "");
  EXPECT_EQ(log.count("encoder"), 0);
  loaded.engine->process(span(std::vector<float>{audio.back()}));
  EXPECT_EQ(log.count("encoder", true), 1);
  EXPECT_EQ(log.count("encoder", false), 0);
  EXPECT_EQ(loaded.engine->getPartialTranscript(), "five zero");

  // Three chunks in one call: the first two have the next one beside them.
  log.clear();
  loaded.engine->process(span(loaded.audio({2, 1, 1})));
  EXPECT_EQ(log.count("encoder", true), 1);
  EXPECT_EQ(log.count("encoder", false), 2);
  EXPECT_EQ(loaded.engine->getPartialTranscript(), "five zero one six one five two five three");
}

TEST(MultilingualStreamTest, DecodedSamplesAreDroppedAfterSeventeenChunks) {
  LoadedEngine loaded;
  const std::vector<float> chunk = loaded.audio({0});
  for (int n = 1; n <= 17; ++n) {
    loaded.engine->process(span(chunk));
    const Manager::BufferState state = loaded.engine->audioBufferState();
    if (n == 16) {
      EXPECT_EQ(state.samples, 16 * loaded.chunk());
      EXPECT_EQ(state.offset, 16 * loaded.chunk());
    }
  }
  EXPECT_EQ(loaded.engine->audioBufferState().samples, 0u);
  EXPECT_EQ(loaded.engine->audioBufferState().offset, 0u);
}

TEST(MultilingualStreamTest, FinishDecodesOnePaddedChunk) {
  {
    LoadedEngine loaded;
    EXPECT_EQ(loaded.engine->finish(), "");
    EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 0);
    std::vector<float> half = loaded.audio({1});
    half.resize(loaded.chunk() / 2);
    loaded.engine->process(span(half));
    EXPECT_EQ(loaded.engine->statistics().chunkCount, 0);
    loaded.engine->finish();
    EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 1);
    EXPECT_EQ(loaded.engine->audioBufferState().samples, 0u);
  }
  for (const bool drain : {false, true}) {
    SCOPED_TRACE(drain ? "processed before finish" : "appended only");
    LoadedEngine loaded;
    std::vector<float> audio = loaded.audio({1, 1, 1});
    audio.resize(loaded.chunk() * 5 / 2);
    loaded.engine->appendAudio(bufferOf(audio));
    if (drain) loaded.engine->process(span(std::vector<float>{}));
    loaded.engine->finish();
    EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, drain ? 3 : 1);
    EXPECT_EQ(loaded.engine->audioBufferState().samples, 0u);
  }
}

TEST(MultilingualStreamTest, TimingsContinueAcrossFinishesUntilReset) {
  LoadedEngine loaded;
  loaded.engine->setAppendTerminalPunctuation(true);
  loaded.engine->process(span(loaded.audio({1})));
  EXPECT_EQ(loaded.engine->finish(), "Five zero.");
  loaded.engine->process(span(loaded.audio({0, 1})));
  const Manager::FinishResult second = loaded.engine->finishWithTokenTimings();
  EXPECT_EQ(second.text, "Five two.");
  EXPECT_EQ(timingPairs(second.timings), (Timings{{"\u2581five", 0.72}, {"\u2581two", 0.88}}));
  EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 3);
  EXPECT_EQ(loaded.engine->lastDecodeStats().detectedLanguage, "de");

  loaded.engine->reset();
  EXPECT_EQ(loaded.engine->detectedLanguage(), std::nullopt);
  EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 3);
  loaded.engine->process(span(loaded.audio({1})));
  EXPECT_EQ(timingPairs(loaded.engine->finishWithTokenTimings().timings),
            (Timings{{"\u2581five", 0.08}, {"\u2581zero", 0.24}}));
}

// A chunk that fails part-way is decoded again, from the state it started from, by the next call.
TEST(MultilingualStreamTest, AChunkThatFailsIsRetriedFromWhereItStarted) {
  struct Case {
    const char* name;
    MultilingualVariant variant;
    bool preparation;
  };
  MultilingualVariant stateful;
  stateful.stateful = true;
  for (const Case& c : {Case{"prepared", {}, true}, Case{"unprepared", {}, false}, Case{"stateful", stateful, true}}) {
    SCOPED_TRACE(c.name);
    ScopedEnv triple("SONVEIL_DISABLE_TRIPLE_STAGE", c.preparation ? std::nullopt : std::optional<std::string>("1"));
    LoadedEngine reference(c.variant);
    const std::vector<float> audio = reference.audio({1, 2, 1});
    reference.engine->process(span(audio));
    const Manager::FinishResult expected = reference.engine->finishWithTokenTimings();
    ASSERT_EQ(expected.text, "five zero one six one five two");

    LoadedEngine loaded(c.variant);
    const platform::CancellationToken cancel;
    // Cancelled in the second chunk once it has emitted "one" and "six".
    loaded.engine->setPredictionObserver([&](const std::string& model, const coreml::MLFeatureProvider& inputs) {
      const auto token = inputs.featureValue("token");
      if (model == "decoder" && token && token->multiArrayValue()->value(int64_t{0}) == 6) cancel.cancel();
    });
    EXPECT_THROW(loaded.engine->process(span(audio), cancel), platform::CancellationError);
    EXPECT_EQ(loaded.engine->getPartialTranscript(), "five zero");
    EXPECT_EQ(timingPairs(loaded.engine->getTokenTimings()), (Timings{{"\u2581five", 0.08}, {"\u2581zero", 0.24}}));
    EXPECT_EQ(loaded.engine->audioBufferState().offset, loaded.chunk());

    loaded.engine->setPredictionObserver(nullptr);
    loaded.engine->process(span(std::vector<float>{}));
    const Manager::FinishResult retried = loaded.engine->finishWithTokenTimings();
    EXPECT_EQ(retried.text, expected.text);
    EXPECT_EQ(timingPairs(retried.timings), timingPairs(expected.timings));
  }
}

TEST(MultilingualStreamTest, ChunksFailCleanlyWithoutADecodePathOrWithTheWrongEncoderWidth) {
  {
    MultilingualVariant encoderOnly;
    encoderOnly.bare = false;
    LoadedEngine loaded(encoderOnly);
    // Not ready: no decode path at all.
    EXPECT_THROW(loaded.engine->process(span(loaded.audio({1}))), ASRError);
  }
  {
    MultilingualVariant noJoint;
    noJoint.bare = false;
    noJoint.decoderJointNoEncProj = true;
    noJoint.projection = false;
    LoadedEngine loaded(noJoint);
    try {
      loaded.engine->process(span(loaded.audio({1})));
      FAIL() << "decoded without a path";
    } catch (const ASRError& error) {
      EXPECT_STREQ(error.what(),
                   "ASR processing failed: No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");
    }
    // Silence has no frames to decode, but the failed chunk still comes first.
    EXPECT_THROW(loaded.engine->process(span(std::vector<float>{})), ASRError);
    EXPECT_EQ(loaded.engine->audioBufferState().offset, 0u);
  }
  {
    LoadedEngine loaded;
    NemotronMultilingualStreamingConfig wider = loaded.config;
    wider.encoderDim = 6;
    writeMultilingualMetadata(loaded.dir.path() / "variant" / "metadata.json", wider);
    loaded.engine->loadModels(loaded.dir.path() / "variant");
    try {
      loaded.engine->process(span(loaded.audio({1})));
      FAIL() << "decoded a frame of the wrong width";
    } catch (const ASRError& error) {
      EXPECT_STREQ(error.what(), "ASR processing failed: Encoder output width 4 differs from encoder_dim 6");
    }
  }
}

}  // namespace multilingual_stream_test
}  // namespace
}  // namespace sonveil::testing
