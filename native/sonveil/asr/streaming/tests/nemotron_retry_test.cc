#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "nemotron_engine_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace nemotron_retry_test {

using coreml::MLDictionaryFeatureProvider;
using testing::bufferOf;
using testing::LoadedNemotron;
using testing::nemotronScript;
using testing::streamSamples;
using testing::tokenOf;
using Texts = std::vector<std::string>;

const NemotronStreamingConfig kSmall = testing::smallNemotronConfig();
constexpr std::size_t kChunk = 2560;

testing::NemotronEncoderScript threeChunks() {
  return nemotronScript(kSmall, 3, {{0, {tokenOf(kSmall, 1)}},
                                    {1, {tokenOf(kSmall, 2), tokenOf(kSmall, 3)}},
                                    {2, {tokenOf(kSmall, 4)}}});
}

struct Outcome {
  std::string transcript;
  std::vector<TokenTiming> timings;
  Texts partials;
};

std::shared_ptr<MLDictionaryFeatureProvider> without(const MLDictionaryFeatureProvider& output,
                                                     const std::string& name) {
  auto features = output.dictionary();
  features.erase(name);
  return std::make_shared<MLDictionaryFeatureProvider>(features);
}

// A failed chunk changes nothing: the next call decodes the same samples from the same state
// and gives every token once, with the times of an undisturbed run.
TEST(NemotronRetry, AFailedChunkLeavesNoTrace) {
  const auto audio = bufferOf(streamSamples(0, 3 * kChunk));
  struct Case {
    const char* name;
    bool fused;
    // Joint calls: chunk 0 makes 3, chunk 1 emits 2 on call 4 and 3 on call 6.
    int failingJointCall;          // 0: none
    bool jointWithoutLogits;       // the failing joint call answers without "logits"
    int failingEncoderCall;        // 0: none; the call answers without "encoded"
    std::string error;             // empty: any error
  };
  const std::vector<Case> cases = {
      {"joint throws after a token", false, 6, false, 0, ""},
      {"fused throws after a token", true, 6, false, 0, ""},
      {"joint without logits", false, 6, true, 0, "ASR processing failed: Joint failed"},
      {"fused without logits", true, 5, true, 0, "ASR processing failed: Fused decoder_joint failed"},
      {"encoder without output", false, 0, false, 2, "ASR processing failed: Encoder failed to produce output"},
  };
  for (bool fused : {false, true}) {
    LoadedNemotron undisturbed(kSmall, threeChunks(), {.fused = fused});
    Outcome expected;
    undisturbed.engine->setPartialCallback([&](const std::string& text) { expected.partials.push_back(text); });
    undisturbed.engine->process(audio);
    expected.transcript = undisturbed.engine->getPartialTranscript();
    expected.timings = undisturbed.engine->getTokenTimings();
    ASSERT_EQ(expected.transcript, "one two three four");

    for (const Case& c : cases) {
      if (c.fused != fused) continue;
      SCOPED_TRACE(c.name);
      LoadedNemotron loaded(kSmall, threeChunks(), {.fused = fused});
      auto& engine = *loaded.engine;
      int jointCalls = 0;
      int encoderCalls = 0;
      engine.stream().setJointPredictionForTesting(
          [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
            auto output = testing::modelPrediction(model, std::move(inputs));
            if (++jointCalls != c.failingJointCall) return output;
            if (c.jointWithoutLogits) return without(*output, "logits");
            throw std::runtime_error("prediction failed once");
          });
      engine.stream().setEncoderPredictionForTesting(
          [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
            auto output = testing::modelPrediction(model, std::move(inputs));
            return ++encoderCalls == c.failingEncoderCall ? without(*output, "encoded") : output;
          });
      Outcome actual;
      engine.setPartialCallback([&](const std::string& text) { actual.partials.push_back(text); });
      try {
        engine.process(audio);
        ADD_FAILURE() << "nothing failed";
      } catch (const std::exception& error) {
        if (!c.error.empty()) {
          EXPECT_EQ(error.what(), c.error);
        }
      }
      EXPECT_EQ(engine.getPartialTranscript(), "one");
      EXPECT_EQ(engine.processedChunks(), 1);
      EXPECT_EQ(engine.absoluteFrameBase(), 2);

      engine.processBufferedAudio();
      actual.transcript = engine.getPartialTranscript();
      actual.timings = engine.getTokenTimings();
      EXPECT_EQ(actual.transcript, expected.transcript);
      EXPECT_EQ(actual.timings, expected.timings);
      EXPECT_EQ(actual.partials, expected.partials);
      EXPECT_EQ(engine.finish(), "one two three four") << "the buffer is empty: nothing more to decode";
    }
  }
}

// A reset while a chunk waits for the encoder drops the chunk; audio and reads go on meanwhile.
TEST(NemotronConcurrency, ResetDuringAChunkSupersedesIt) {
  LoadedNemotron loaded(kSmall, nemotronScript(kSmall, 2, {{0, {tokenOf(kSmall, 5)}}, {1, {tokenOf(kSmall, 6)}}}));
  auto& engine = *loaded.engine;
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  testing::EncoderInputs recorded;
  auto record = recorded.seam();
  int calls = 0;
  engine.stream().setEncoderPredictionForTesting(
      [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
        if (++calls == 1) {
          entered.set_value();
          released.wait();
        }
        return record(model, std::move(inputs));
      });
  auto worker = std::async(std::launch::async, [&] { engine.process(bufferOf(streamSamples(0, kChunk))); });
  entered.get_future().wait();
  // None of these waits for the encoder.
  EXPECT_EQ(engine.getPartialTranscript(), "");
  engine.reset();
  engine.appendAudio(bufferOf(streamSamples(50000, kChunk)));
  release.set_value();
  worker.get();

  // The first chunk was dropped; the new stream's first chunk is the audio given after the reset.
  EXPECT_EQ(engine.processedChunks(), 1);
  EXPECT_EQ(engine.getPartialTranscript(), "five");
  ASSERT_EQ(recorded.mels.size(), 2u);
  const auto mel = NemotronMelExtractor::standard(16).melSpectrogram(streamSamples(50000, kChunk));
  EXPECT_EQ(recorded.mels[1]->value({0, 2, 3}), mel->value({0, 2, 0}));
  EXPECT_EQ(recorded.mels[1]->value({0, 2, 0}), 0.0) << "a fresh stream has no mel cache";
}

}  // namespace nemotron_retry_test
}  // namespace
}  // namespace sonveil
