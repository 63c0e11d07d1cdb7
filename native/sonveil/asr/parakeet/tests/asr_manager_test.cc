#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/recognizer_fixture.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace asr_manager_test {

using testing::Recognizer;
using V = AsrModelVersion;

void expectError(const std::function<void()>& call, ASRError::Case expected) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const ASRError& e) {
    EXPECT_EQ(e.errorCase(), expected) << e.description();
  }
}

TEST(AsrManager, OneSecondClipToTextTimingsAndConfidencePerModelKind) {
  testing::ScopedEnv delay("TDT_EMISSION_DELAY_FRAMES", std::nullopt);
  for (V version : {V::v3, V::v2, V::tdtCtc110m, V::tdtJa}) {
    SCOPED_TRACE(std::string(version.caseName()));
    Recognizer recognizer(version);
    TdtDecoderState state = recognizer.freshState();
    const ASRResult r = recognizer->transcribe(testing::toneSamples(16000), state);
    EXPECT_EQ(r.text, "Hello, world.");
    EXPECT_NEAR(r.confidence, (0.9f + 0.8f + 0.9f + 0.7f) / 4, 1e-6);
    EXPECT_EQ(r.duration, 1.0);
    EXPECT_GT(r.processingTime, 0.0);
    ASSERT_TRUE(r.tokenTimings.has_value());
    ASSERT_EQ(r.tokenTimings->size(), 4u);
    const TokenTiming& first = r.tokenTimings->at(0);
    EXPECT_EQ(first.token, " Hello");
    EXPECT_EQ(first.tokenId, 5);
    EXPECT_NEAR(first.startTime, 0.08, 1e-9);  // frame 2, one frame of emission delay
    EXPECT_NEAR(first.endTime, 0.16, 1e-9);
    EXPECT_EQ(r.tokenTimings->at(1).token, ",");
    EXPECT_NEAR(r.tokenTimings->at(3).startTime, 0.56, 1e-9);
    // The caller's state moved on: cold start plus one run per label, last label kept.
    EXPECT_EQ(state.lastToken, 8);
    EXPECT_EQ(state.hiddenState->value(0), 5);
    EXPECT_FALSE(state.timeJump.has_value());
    EXPECT_EQ(state.predictorOutput, nullptr);
  }
}

TEST(AsrManager, AvailabilityPerKindAndLifecycle) {
  Recognizer fused(V::tdtCtc110m);
  EXPECT_EQ(fused->encoderModel(), nullptr);
  EXPECT_TRUE(fused->isAvailable());
  EXPECT_EQ(fused->decoderLayerCount(), 1);
  EXPECT_TRUE(fused->melChunkContext());

  Recognizer v3(V::v3);
  EXPECT_FALSE(v3->melChunkContext());
  EXPECT_EQ(v3->modelVersion(), V::v3);
  AsrModels withoutEncoder = v3.models();
  withoutEncoder.encoder = nullptr;
  auto broken = AsrManager::create(ASRConfig::defaultConfig(), withoutEncoder);
  EXPECT_FALSE(broken->isAvailable());

  // Not initialized comes before the length check.
  auto empty = AsrManager::create();
  EXPECT_FALSE(empty->isAvailable());
  EXPECT_EQ(empty->decoderLayerCount(), 2);
  EXPECT_EQ(empty->makeWorkerClone(), nullptr);
  TdtDecoderState state(2);
  expectError([&] { empty->transcribe(std::vector<float>(10), state); }, ASRError::Case::notInitialized);

  // Clones share the compiled models, nothing else.
  auto clone = v3->makeWorkerClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, v3.shared());
  EXPECT_EQ(clone->jointModel(), v3->jointModel());
  EXPECT_EQ(clone->vocabulary(), v3->vocabulary());

  v3->reset();
  EXPECT_TRUE(v3->isAvailable());
  testing::LogCapture log;
  v3->cleanup();
  EXPECT_EQ(log.lines("ASR"), std::vector<std::string>{"AsrManager resources cleaned up"});
  EXPECT_FALSE(v3->isAvailable());
  EXPECT_EQ(v3->vocabulary().at(5), "\u2581Hello");
  EXPECT_TRUE(v3->punctuationTokenIds().count(8));
  expectError([&] { v3->transcribe(testing::toneSamples(16000), state); }, ASRError::Case::notInitialized);
  log.clear();
  empty->loadModels(v3.models());
  EXPECT_TRUE(empty->isAvailable());
  EXPECT_EQ(log.lines("ASR"), (std::vector<std::string>{"Loading AsrManager with provided models",
                                                        "AsrManager loaded successfully with provided models"}));
}

TEST(AsrManager, LengthLimitsAndFrameAlignment) {
  // v2 never retries, so the gate on the declared mel length shows the length the models saw.
  Recognizer aligned(V::v2, {.acceptedLengths = {16640 / 160}});
  TdtDecoderState state(2);
  expectError([&] { aligned->transcribe(testing::toneSamples(4799), state); }, ASRError::Case::invalidAudioData);
  EXPECT_NO_THROW(aligned->transcribe(testing::toneSamples(4800), state));
  const ASRResult second = aligned->transcribe(testing::toneSamples(16000), state);
  EXPECT_EQ(second.text, "Hello, world.");  // 16,000 samples were declared as 16,640
  EXPECT_EQ(second.duration, 1.0);

  // 188 frames of 1280 would overshoot the window: 239,500 stays as it is.
  Recognizer unaligned(V::v2, {.acceptedLengths = {239500 / 160}});
  TdtDecoderState fresh(2);
  EXPECT_EQ(unaligned->transcribe(testing::toneSamples(239500), fresh).text, "Hello, world.");
}

TEST(AsrManager, BuffersAndFilesAreConverted) {
  Recognizer recognizer(V::v2);
  TdtDecoderState state(2);
  const auto channel = testing::tone(440, 0.1, 44100, 44100);
  const auto stereo = AudioPCMBuffer::fromChannels({channel, channel}, 44100);
  EXPECT_EQ(recognizer->transcribe(stereo, state).text, "Hello, world.");
  const auto mono = AudioPCMBuffer::fromChannels({testing::toneSamples(16000)}, 16000);
  EXPECT_EQ(recognizer->transcribe(mono, state).duration, 1.0);

  const auto file = recognizer.dir() / "clip.wav";
  testing::writeAudioFile(file, {testing::toneSamples(16000)}, 16000);
  EXPECT_EQ(recognizer->transcribe(file, state).text, "Hello, world.");
  EXPECT_THROW(recognizer->transcribe(recognizer.dir() / "missing.wav", state), std::exception);

}

}  // namespace asr_manager_test
}  // namespace
}  // namespace sonveil
