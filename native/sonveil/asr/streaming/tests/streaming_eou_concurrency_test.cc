#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "eou_engine_support.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace streaming_eou_concurrency_test {

using testing::bufferOf;
using testing::LoadedEngine;
using testing::scriptOf;
using testing::streamSamples;
using testing::tokenFrame;
using Ints = std::vector<int64_t>;
using Texts = std::vector<std::string>;

std::shared_ptr<coreml::MLDictionaryFeatureProvider> realPrediction(
    const coreml::MLModel& encoder, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
  return compatPrediction(encoder, std::move(inputs)).get();
}

struct Outcome {
  std::string transcript;
  Ints times;
  Texts raw;
  Ints eouTimes;
};

void expectSameOutcome(const Outcome& actual, const Outcome& expected) {
  EXPECT_EQ(actual.transcript, expected.transcript);
  EXPECT_EQ(actual.times, expected.times);
  EXPECT_EQ(actual.raw, expected.raw);
  EXPECT_EQ(actual.eouTimes, expected.eouTimes);
}

Outcome outcomeOf(StreamingEouAsrManager& engine) {
  return {engine.getPartialTranscript(), engine.getTokenTimestampsMs(), engine.getRawTokenStrings(),
          engine.getEouTimestampsMs()};
}

TEST(StreamingEouRetry, AFailedWindowLeavesNoTrace) {
  const auto size = StreamingChunkSize::ms160;
  const auto script = scriptOf(size, 8, {{0, {tokenFrame(1)}},
                                         {1, {testing::blankFrame(), tokenFrame(2)}},
                                         {2, {testing::twoTokens(3, 4)}},
                                         {3, {tokenFrame(5)}},
                                         {4, {testing::eouFrame()}},
                                         {6, {tokenFrame(6)}}});
  const auto audio = bufferOf(streamSamples(0, 2560 + 6 * 1280));

  LoadedEngine undisturbed(size, script, 80);
  undisturbed.engine->process(audio);
  const Outcome expected = outcomeOf(*undisturbed.engine);
  ASSERT_EQ(expected.transcript, "one two three four five six");
  ASSERT_EQ(expected.eouTimes, Ints{480});

  struct Case {
    const char* name;
    // Turns the third window's real output into a failing one.
    std::function<std::shared_ptr<coreml::MLDictionaryFeatureProvider>(const coreml::MLDictionaryFeatureProvider&)>
        spoil;
    std::string error;
  };
  const std::vector<Case> cases = {
      // New caches come back, then the decoder accepts a token and fails on the next step.
      {"decoder fails after a token",
       [](const coreml::MLDictionaryFeatureProvider& real) {
         auto features = real.dictionary();
         features["encoded_output"] = coreml::MLFeatureValue(testing::scriptedEncoderOutput(
             testing::scriptWindow({tokenFrame(7), tokenFrame(testing::kFailingToken)}, 3)));
         return std::make_shared<coreml::MLDictionaryFeatureProvider>(features);
       },
       ""},
      {"no encoder output",
       [](const coreml::MLDictionaryFeatureProvider& real) {
         auto features = real.dictionary();
         features.erase("encoded_output");
         return std::make_shared<coreml::MLDictionaryFeatureProvider>(features);
       },
       "ASR processing failed: Missing encoder output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedEngine loaded(size, script, 80);
    auto& engine = *loaded.engine;
    int calls = 0;
    engine.stream().setEncoderPredictionForTesting(
        [&](const coreml::MLModel& encoder, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
          auto output = realPrediction(encoder, std::move(inputs));
          return ++calls == 3 ? c.spoil(*output) : output;
        });
    Texts partials;
    engine.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    try {
      engine.process(audio);
      ADD_FAILURE() << "the third window did not fail";
    } catch (const std::exception& error) {
      if (!c.error.empty()) {
        EXPECT_EQ(std::string(error.what()), c.error);
      }
    }
    EXPECT_EQ(engine.getPartialTranscript(), "one two");
    EXPECT_EQ(partials, (Texts{"one", "one two"}));
    engine.processBufferedAudio();
    expectSameOutcome(outcomeOf(engine), expected);
    EXPECT_EQ(calls, 8);
  }
}

// An encoder call that waits until the test lets it go.
struct Gate {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int calls = 0;

  StreamingPrediction prediction() {
    return [this](const coreml::MLModel& encoder, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
      if (calls++ == 0) {
        entered.set_value();
        released.wait();
      }
      return realPrediction(encoder, std::move(inputs));
    };
  }
};

// Runs `calls` on another thread; true when they returned within a few seconds.
bool returnsPromptly(const std::function<void()>& calls) {
  auto done = std::async(std::launch::async, calls);
  return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(StreamingEouConcurrency, CallsDuringAWindowDoNotWaitForTheModel) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(size, scriptOf(size, 3, {{0, {tokenFrame(1)}}, {1, {tokenFrame(2)}}}));
  auto& engine = *loaded.engine;
  Gate gate;
  engine.stream().setEncoderPredictionForTesting(gate.prediction());
  Texts early, late;
  engine.setPartialCallback([&](const std::string& t) { early.push_back(t); });

  std::thread processing([&] { engine.process(bufferOf(streamSamples(0, 2560))); });
  gate.entered.get_future().wait();
  const bool prompt = returnsPromptly([&] {
    engine.appendAudio(bufferOf(streamSamples(2560, 1280)));
    EXPECT_EQ(engine.getPartialTranscript(), "");
    EXPECT_TRUE(engine.getTokenTimestampsMs().empty());
    engine.setPartialCallback([&](const std::string& t) { late.push_back(t); });
    engine.setEouDebounceMs(640);
  });
  gate.release.set_value();
  processing.join();
  EXPECT_TRUE(prompt);
  // The window measured the buffer again: the samples appended meanwhile made a second window.
  EXPECT_TRUE(early.empty());
  EXPECT_EQ(late, (Texts{"one", "one two"}));
  EXPECT_EQ(engine.getTokenTimestampsMs(), (Ints{0, 80}));
}

TEST(StreamingEouConcurrency, AResetDuringAWindowDropsIt) {
  const auto size = StreamingChunkSize::ms160;
  LoadedEngine loaded(size, scriptOf(size, 3, {{0, {tokenFrame(1)}}, {1, {tokenFrame(2)}}}));
  auto& engine = *loaded.engine;
  Gate gate;
  engine.stream().setEncoderPredictionForTesting(gate.prediction());
  Texts partials;
  engine.setPartialCallback([&](const std::string& t) { partials.push_back(t); });

  std::thread processing([&] { engine.process(bufferOf(streamSamples(0, 2560))); });
  gate.entered.get_future().wait();
  const bool prompt = returnsPromptly([&] { engine.reset(); });
  gate.release.set_value();
  processing.join();
  EXPECT_TRUE(prompt);
  // Nothing of the old stream's window reached the new stream.
  EXPECT_TRUE(partials.empty());
  EXPECT_EQ(engine.getPartialTranscript(), "");
  engine.process(bufferOf(streamSamples(0, 2560)));
  EXPECT_EQ(engine.getPartialTranscript(), "one");
  EXPECT_EQ(engine.getTokenTimestampsMs(), Ints{0});
}

}  // namespace streaming_eou_concurrency_test
}  // namespace
}  // namespace sonveil
