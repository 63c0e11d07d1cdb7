#include <gtest/gtest.h>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/parakeet/asr_window_inference.h"
#include "sonveil/asr/parakeet/tests/recognizer_fixture.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace asr_manager_recovery_test {

using testing::Recognizer;
using testing::ScriptedFrame;
using V = AsrModelVersion;
using Lines = std::vector<std::string>;

constexpr int64_t kFullMel = 240000 / 160;

// A full window whose first `loud` samples are a tone of the given amplitude.
std::vector<float> window(size_t loud, double amplitude = 0.1) {
  auto samples = testing::toneSamples(loud, amplitude);
  samples.resize(240000, 0.0f);
  return samples;
}

std::vector<ScriptedFrame> labels(V version, std::vector<std::pair<int64_t, float>> at) {
  std::vector<ScriptedFrame> frames(130, testing::blankFrame(version));
  for (auto [frame, p] : at) frames[static_cast<size_t>(frame)] = {9, p, 1};
  return frames;
}

struct Pass {
  AsrManager::InferenceResult result;
  Lines log;
};

Pass run(Recognizer& r, const std::vector<float>& samples, int64_t length, TdtDecoderState& state) {
  testing::LogCapture log;
  auto result = r->executeMLInferenceWithTimings(samples, length, std::nullopt, state, {.isLastChunk = true});
  return {std::move(result), log.lines("ASR", platform::LogType::info)};
}

TEST(EmptyDecodeRecovery, LongAndLoudV3WindowsAreRetried) {
  // The encoder decodes only when told the full mel length.
  Recognizer r(V::v3, {.frames = labels(V::v3, {{2, 0.9f}, {4, 0.8f}}), .acceptedLengths = {kFullMel}});
  struct Case {
    const char* name;
    int64_t length;
    double amplitude;
    size_t tokens;
  };
  const Case cases[] = {{"2 s loud", 32000, 0.1, 2}, {"just under 2 s", 31999, 0.1, 0}, {"2 s quiet", 32000, 0.001, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TdtDecoderState state = r.freshState();
    Pass pass = run(r, window(static_cast<size_t>(c.length), c.amplitude), c.length, state);
    EXPECT_EQ(pass.result.hypothesis.tokens.size(), c.tokens);
    if (c.tokens) {
      EXPECT_EQ(pass.log, Lines{"Empty decode of 2.00 s of speech recovered with the encoderFull length policy: 2 tokens"});
      EXPECT_EQ(state.lastToken, 9);  // the accepted pass's state replaced the caller's
      EXPECT_EQ(pass.result.encoderSequenceLength, 188);
    } else {
      EXPECT_TRUE(pass.log.empty());
      EXPECT_FALSE(state.lastToken.has_value());
    }
  }
}

TEST(EmptyDecodeRecovery, OtherVersionsAreNeverRetried) {
  for (V version : {V::v2, V::tdtCtc110m}) {
    SCOPED_TRACE(std::string(version.caseName()));
    const int64_t full = version.hasFusedEncoder() ? 240000 : kFullMel;
    Recognizer r(version, {.frames = labels(version, {{2, 0.9f}, {4, 0.9f}}), .acceptedLengths = {full}});
    TdtDecoderState state = r.freshState();
    Pass pass = run(r, window(64000), 64000, state);
    EXPECT_TRUE(pass.result.hypothesis.tokens.empty());
    EXPECT_TRUE(pass.log.empty());
  }
}

TEST(EmptyDecodeRecovery, AcceptanceLimits) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, float>> labels;
  };
  const Case cases[] = {{"one token", {{3, 0.95f}}}, {"mean confidence 0.699", {{3, 0.699f}, {5, 0.699f}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recognizer r(V::v3, {.frames = labels(V::v3, c.labels), .acceptedLengths = {kFullMel}});
    TdtDecoderState state = r.freshState();
    Pass pass = run(r, window(64000), 64000, state);
    // Every policy rejected: the empty first pass, and the state as it left it.
    EXPECT_TRUE(pass.result.hypothesis.tokens.empty());
    EXPECT_TRUE(pass.log.empty());
    EXPECT_FALSE(state.lastToken.has_value());
    EXPECT_EQ(state.hiddenState->value(0), 1);  // only the first pass's cold start ran on it
  }
}

TEST(EmptyDecodeRecovery, CombinedPolicyAndItsTextForm) {
  // A weak late label spoils the full-length passes; only the trimmed decode with the full mel
  // length passes: L = 160,000 declares 156,160 samples, 122 frames.
  Recognizer r(V::v3, {.frames = labels(V::v3, {{10, 0.9f}, {20, 0.9f}, {123, 0.1f}}), .acceptedLengths = {kFullMel}});
  TdtDecoderState state = r.freshState();
  Pass pass = run(r, window(160000), 160000, state);
  EXPECT_EQ(pass.result.hypothesis.tokens.size(), 2u);
  EXPECT_EQ(pass.log,
            Lines{"Empty decode of 10.00 s of speech recovered with the encoderFull+trimmedTail length policy: 2 tokens"});

  EXPECT_EQ(InferenceLengthPolicy().description(), "actual");
  EXPECT_EQ((InferenceLengthPolicy::preprocessorFull | InferenceLengthPolicy::trimmedTail).description(),
            "preprocessorFull+trimmedTail");
  InferenceLengthPolicy p{InferenceLengthPolicy::trimmedTail, InferenceLengthPolicy::encoderFull};
  EXPECT_EQ(p.rawValue(), 5);
  EXPECT_TRUE(InferenceLengthPolicy::encoderFull.isSubset(p));
  p.remove(InferenceLengthPolicy::encoderFull);
  EXPECT_TRUE(p.isDisjoint(InferenceLengthPolicy::encoderFull));
  std::vector<int> raw;
  for (auto policy : InferenceLengthPolicy::emptyDecodeRecoveryPolicies()) raw.push_back(policy.rawValue());
  EXPECT_EQ(raw, (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST(InferenceInputs, TrimmedTailAndFrameAlignment) {
  struct Case {
    int64_t length, declared;
  };
  for (auto c : {Case{160000, 156160}, Case{33000, 32000}}) {
    std::vector<float> samples(240000, 1.0f);
    auto [trimmed, declared] = AsrWindowInference::trimmedTailWindow(samples, c.length);
    EXPECT_EQ(declared, c.declared);
    for (int64_t i : {int64_t{0}, c.declared - 1, c.length, int64_t{239999}}) EXPECT_EQ(trimmed[i], 1.0f) << i;
    for (int64_t i : {c.declared, c.length - 1}) EXPECT_EQ(trimmed[i], 0.0f) << i;
  }
  // The trimmed pass decodes ceil(D / 1280) frames: a label at frame 121 is the last one it sees.
  Recognizer r(V::v2, {.frames = labels(V::v2, {{120, 0.9f}, {121, 0.9f}, {122, 0.9f}})});
  TdtDecoderState state(2);
  auto trimmed = r->runInference(window(160000), 160000, std::nullopt, InferenceLengthPolicy::trimmedTail, state, {});
  EXPECT_EQ(trimmed.hypothesis.timestamps, (std::vector<int64_t>{120}));  // 121 = P − 1 is dropped

  EXPECT_EQ(AsrWindowInference::frameAlignedAudio(std::vector<float>(1000, 1.0f), true).second, 1280);
  EXPECT_EQ(AsrWindowInference::frameAlignedAudio(std::vector<float>(1000, 1.0f), true).first.size(), 1280u);
  EXPECT_EQ(AsrWindowInference::frameAlignedAudio(std::vector<float>(1000, 1.0f), false).second, 1000);
  EXPECT_EQ(AsrWindowInference::frameAlignedAudio(std::vector<float>(239361), true).second, 239361);
}

TEST(InferenceInputs, EncoderInputsAndTheFullMelLength) {
  Recognizer r(V::v2);
  const auto input = AsrWindowInference::preparePreprocessorInput(window(16000), 16000);
  EXPECT_EQ(input->multiArray("audio_length")->value(0), 16000);
  EXPECT_EQ(input->multiArray("audio_signal")->shape(), (coreml::MLMultiArray::Shape{1, 240000}));
  std::shared_ptr<const coreml::MLFeatureProvider> output = r->preprocessorModel()->prediction(*input);
  EXPECT_EQ(AsrWindowInference::prepareEncoderInput(*r->encoderModel(), output, *input), output);

  const auto full = AsrWindowInference::declaringFullMelLength(output);
  EXPECT_EQ(full->featureValue("mel_length")->multiArrayValue()->value(0), 1500);
  EXPECT_EQ(full->featureValue("mel")->multiArrayValue(), output->featureValue("mel")->multiArrayValue());
  auto rank2 = AsrWindowInference::createFeatureProvider(
      {{"mel", coreml::MLMultiArray::make({160, 10}, coreml::DataType::Float32)},
       {"mel_length", AsrWindowInference::createScalarArray(10, {1}, coreml::DataType::Int32)}});
  EXPECT_EQ(AsrWindowInference::declaringFullMelLength(rank2), rank2);

  // An encoder that also wants the audio length takes it from the preprocessor input; one that
  // wants a feature nobody has fails with the names on both sides.
  for (const char* extra : {"audio_length", "speaker"}) {
    coreml::testing::ModelBuilder b;
    b.input("mel", coreml::DataType::Float32, {1, 160, 1500});
    b.input("mel_length", coreml::DataType::Int32, {1});
    auto x = b.input(extra, coreml::DataType::Int32, {1});
    b.output("y", b.op("identity", {{"x", x}}));
    const auto path = r.dir() / (std::string(extra) + ".mlmodelc");
    b.write(path);
    auto encoder = coreml::MLModel::load(path);
    if (std::string(extra) == "audio_length") {
      auto merged = AsrWindowInference::prepareEncoderInput(*encoder, output, *input);
      EXPECT_NE(merged, output);
      EXPECT_EQ(merged->featureValue("audio_length")->multiArrayValue(), input->multiArray("audio_length"));
    } else {
      testing::expectProcessingFailed(
          [&] { AsrWindowInference::prepareEncoderInput(*encoder, output, *input); },
          "Missing required encoder input: speaker. Available inputs: mel, mel_length, fallback inputs: "
          "audio_length, audio_signal");
    }
  }
}

}  // namespace asr_manager_recovery_test
}  // namespace
}  // namespace sonveil
