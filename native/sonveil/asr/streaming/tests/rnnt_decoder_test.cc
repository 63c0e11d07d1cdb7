#include "sonveil/asr/streaming/rnnt_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "test_support.h"

namespace sonveil {
namespace {
namespace rnnt_decoder_test {

using testing::blankFrame;
using testing::eouFrame;
using testing::ScriptFrame;
using testing::scriptedEncoderOutput;
using testing::tokenFrame;
using testing::tokenThenEou;
using testing::twoTokens;

class RnntDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    testing::writeLstmDecoder(*dir_ / "decoder.mlmodelc");
    testing::writeLstmDecoder(*dir_ / "decoder3.mlmodelc", {.decoderSteps = 3});
    testing::writeScriptedJoint(*dir_ / "joint.mlmodelc");
    testing::writeFusedDecoderJoint(*dir_ / "fused.mlmodelc");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::shared_ptr<coreml::MLModel> load(const std::string& name) {
    return coreml::MLModel::load(*dir_ / name);
  }
  static RnntDecoder reference() { return RnntDecoder(load("decoder.mlmodelc"), load("joint.mlmodelc")); }
  static RnntDecoder fused() {
    return RnntDecoder(load("decoder.mlmodelc"), load("joint.mlmodelc"), load("fused.mlmodelc"));
  }

  static testing::TempDir* dir_;
};

testing::TempDir* RnntDecoderTest::dir_ = nullptr;

std::vector<float> values(const coreml::MLMultiArrayPtr& array) { return array->toFloatVector(); }

bool allZero(const coreml::MLMultiArrayPtr& array) {
  const auto v = values(array);
  return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
}

TEST_F(RnntDecoderTest, DecodesTheFramesInRange) {
  const std::vector<ScriptFrame> frames = {tokenFrame(1), tokenFrame(2), tokenFrame(3), tokenFrame(4), tokenFrame(5)};
  struct Case {
    const char* name;
    int skipFrames;
    std::optional<int> validOutLen;
    std::vector<int64_t> tokens;
    std::vector<int> tokenFrames;
  };
  const std::vector<Case> cases = {
      {"all frames", 0, std::nullopt, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
      {"valid length above T", 0, 10, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
      {"valid length 2", 0, 2, {1, 2}, {0, 1}},
      {"skip 3", 3, std::nullopt, {4, 5}, {3, 4}},
      {"negative skip", -2, 1, {1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RnntDecoder decoder = reference();
    const auto result = decoder.decodeWithEOU(*scriptedEncoderOutput(frames), 7, c.skipFrames, c.validOutLen);
    EXPECT_EQ(result.tokenIds, c.tokens);
    EXPECT_EQ(result.tokenFrames, c.tokenFrames);
    EXPECT_FALSE(result.eouDetected);
    EXPECT_EQ(decoder.lastToken(), c.tokens.back());
  }
}

TEST_F(RnntDecoderTest, SkippingEveryFrameCallsNoModel) {
  // A joint that fails on any call: its encoder step is [1, 3, 1], the output's is [1, 2, 1].
  testing::TempDir dir;
  coreml::testing::ModelBuilder b;
  b.input("encoder_step", coreml::DataType::Float32, {1, 3, 1});
  b.output("token_id", b.input("decoder_step", coreml::DataType::Float32, {1, 640, 1}));
  b.write(dir / "joint.mlmodelc");
  RnntDecoder decoder(load("decoder.mlmodelc"), coreml::MLModel::load(dir / "joint.mlmodelc"));
  const auto output = scriptedEncoderOutput({tokenFrame(1), tokenFrame(2), tokenFrame(3), tokenFrame(4)});
  const auto result = decoder.decodeWithEOU(*output, 0, 4, std::nullopt);
  EXPECT_TRUE(result.tokenIds.empty());
  EXPECT_FALSE(result.eouDetected);
  EXPECT_THROW(decoder.decodeWithEOU(*output, 0, 3, std::nullopt), coreml::MLModelError);
}

TEST_F(RnntDecoderTest, StepsPerFrameAndTheStateTheyLeave) {
  RnntDecoder decoder = reference();
  // Two tokens on one frame, and no third step (it would emit 6 again).
  auto result = decoder.decodeWithEOU(*scriptedEncoderOutput({twoTokens(6, 7), tokenFrame(8)}));
  EXPECT_EQ(result.tokenIds, (std::vector<int64_t>{6, 7, 8}));
  EXPECT_EQ(result.tokenFrames, (std::vector<int>{0, 0, 1}));

  // A blank frame keeps the states and the last token.
  const auto h = decoder.hState(), c = decoder.cState();
  result = decoder.decodeWithEOU(*scriptedEncoderOutput({blankFrame(), blankFrame()}));
  EXPECT_TRUE(result.tokenIds.empty());
  EXPECT_EQ(decoder.hState(), h);
  EXPECT_EQ(decoder.cState(), c);
  EXPECT_EQ(decoder.lastToken(), 8);

  // End of utterance after a token: that token, nothing after the signal, state after the token.
  RnntDecoder other = reference();
  result = other.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(5), eouFrame(), tokenFrame(6)}));
  EXPECT_EQ(result.tokenIds, std::vector<int64_t>{5});
  EXPECT_EQ(result.tokenFrames, std::vector<int>{0});
  EXPECT_TRUE(result.eouDetected);
  EXPECT_EQ(other.lastToken(), 5);
  const auto afterToken = values(other.hState());
  result = other.decodeWithEOU(*scriptedEncoderOutput({tokenThenEou(6)}));
  EXPECT_EQ(result.tokenIds, std::vector<int64_t>{6});
  EXPECT_TRUE(result.eouDetected);
  EXPECT_EQ(other.lastToken(), 6);
  EXPECT_NE(values(other.hState()), afterToken);
}

TEST_F(RnntDecoderTest, ResetStartsFromBlankAndZeroStates) {
  RnntDecoder fresh = reference();
  EXPECT_EQ(fresh.lastToken(), RnntDecoder::blankId);
  EXPECT_TRUE(allZero(fresh.hState()) && allZero(fresh.cState()));
  EXPECT_EQ(fresh.hState()->shape(), (std::vector<int64_t>{1, 1, 640}));
  fresh.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(3)}));
  const auto expectedH = values(fresh.hState()), expectedC = values(fresh.cState());

  RnntDecoder used = reference();
  used.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(1), tokenFrame(3), tokenFrame(2)}));
  used.resetState();
  EXPECT_EQ(used.lastToken(), RnntDecoder::blankId);
  EXPECT_TRUE(allZero(used.hState()) && allZero(used.cState()));
  // Had the last token stayed 3, the frame {3, blank} would have given the blank.
  const auto result = used.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(3)}));
  EXPECT_EQ(result.tokenIds, std::vector<int64_t>{3});
  EXPECT_EQ(values(used.hState()), expectedH);
  EXPECT_EQ(values(used.cState()), expectedC);
}

TEST_F(RnntDecoderTest, UsesOnlyTheLastStepOfTheDecoderOutput) {
  // Earlier steps hold -7: read as the last token they would repeat 6 instead of emitting 7.
  RnntDecoder decoder(load("decoder3.mlmodelc"), load("joint.mlmodelc"));
  const auto result = decoder.decodeWithEOU(*scriptedEncoderOutput({twoTokens(6, 7)}));
  EXPECT_EQ(result.tokenIds, (std::vector<int64_t>{6, 7}));
}

TEST_F(RnntDecoderTest, ReadsEncoderFramesThroughTheirStrides) {
  // [1, 2, 3] with padded rows: the time stride is 1, the hidden stride 5.
  auto storage = coreml::MLMultiArray::make({1, 2, 5}, coreml::DataType::Float32);
  for (int64_t i = 0; i < storage->count(); ++i) storage->setValue(i, 99);  // padding the view never reads
  const std::vector<ScriptFrame> frames = {tokenFrame(1), twoTokens(2, 3), tokenFrame(4)};
  for (int t = 0; t < 3; ++t) {
    storage->setValue({0, 0, t}, frames[t].first);
    storage->setValue({0, 1, t}, frames[t].second);
  }
  const auto view = coreml::MLMultiArray::view(storage, 0, {1, 2, 3}, {10, 5, 1});
  RnntDecoder decoder = reference();
  EXPECT_EQ(decoder.decodeWithEOU(*view).tokenIds, (std::vector<int64_t>{1, 2, 3, 4}));
}

TEST_F(RnntDecoderTest, FusedModelDecodesLikeTheTwoModels) {
  const auto output = scriptedEncoderOutput({tokenFrame(1), twoTokens(2, 3), blankFrame(), tokenThenEou(4)});
  RnntDecoder two = reference();
  RnntDecoder one = fused();
  const auto a = two.decodeWithEOU(*output);
  const auto b = one.decodeWithEOU(*output);
  EXPECT_EQ(b.tokenIds, a.tokenIds);
  EXPECT_EQ(b.tokenFrames, a.tokenFrames);
  EXPECT_TRUE(b.eouDetected);
  EXPECT_EQ(values(one.hState()), values(two.hState()));
  EXPECT_EQ(values(one.cState()), values(two.cState()));
}

TEST_F(RnntDecoderTest, MissingOutputsAreNamed) {
  testing::TempDir dir;
  struct Case {
    const char* expected;
    std::function<RnntDecoder()> make;
  };
  auto decoderWith = [&](const char* name, testing::DecoderModelOptions options) {
    testing::writeLstmDecoder(dir / name, options);
    return coreml::MLModel::load(dir / name);
  };
  auto fusedWith = [&](const char* name, testing::FusedModelOptions options) {
    testing::writeFusedDecoderJoint(dir / name, options);
    return coreml::MLModel::load(dir / name);
  };
  testing::writeScriptedJoint(dir / "joint_x.mlmodelc", "token");
  const std::vector<Case> cases = {
      {"decoder", [&] { return RnntDecoder(decoderWith("d1", {.decoderOutput = "dec"}), load("joint.mlmodelc")); }},
      {"token_id", [&] { return RnntDecoder(load("decoder.mlmodelc"), coreml::MLModel::load(dir / "joint_x.mlmodelc")); }},
      {"h_out", [&] { return RnntDecoder(decoderWith("d2", {.hOutput = "h"}), load("joint.mlmodelc")); }},
      {"c_out", [&] { return RnntDecoder(decoderWith("d3", {.cOutput = "c"}), load("joint.mlmodelc")); }},
      {"token_id", [&] { return RnntDecoder(nullptr, nullptr, fusedWith("f1", {.tokenOutput = "t"})); }},
      {"h_out", [&] { return RnntDecoder(nullptr, nullptr, fusedWith("f2", {.hOutput = "h"})); }},
      {"c_out", [&] { return RnntDecoder(nullptr, nullptr, fusedWith("f3", {.cOutput = "c"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RnntDecoder decoder = c.make();
    try {
      decoder.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(1)}));
      ADD_FAILURE() << "no error";
    } catch (const RnntDecoderError& error) {
      EXPECT_EQ(error.outputName(), c.expected);
      EXPECT_EQ(error.description(), std::string("RNNT decoder missing expected output: ") + c.expected);
    }
    EXPECT_EQ(decoder.lastToken(), RnntDecoder::blankId);
    EXPECT_TRUE(allZero(decoder.hState()));
  }
}

TEST_F(RnntDecoderTest, FailureKeepsTheStateOfTheLastAcceptedToken) {
  // The joint accepts a token then the decoder's embedding has no row for it.
  for (bool useFused : {false, true}) {
    SCOPED_TRACE(useFused ? "fused" : "reference");
    RnntDecoder decoder = useFused ? fused() : reference();
    EXPECT_THROW(decoder.decodeWithEOU(*scriptedEncoderOutput({tokenFrame(5), tokenFrame(testing::kFailingToken)})),
                 coreml::MLModelError);
    EXPECT_EQ(decoder.lastToken(), testing::kFailingToken);
  }
}

}  // namespace rnnt_decoder_test
}  // namespace
}  // namespace sonveil
