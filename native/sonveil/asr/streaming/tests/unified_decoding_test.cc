#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/asr/streaming/testing/unified_test_models.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"
#include "sonveil/runtime/shared_errors.h"
#include "test_support.h"

namespace sonveil {
namespace {
namespace unified_decoding_test {

using Emission = UnifiedRnntDecoder::Emission;
using testing::kUnifiedBlank;
using testing::ScriptFrame;
using testing::TempDir;

// ---- Mel features ----

TEST(UnifiedMelFeatures, NormalisesEachBinOverTheValidFrames) {
  // Three frames of one bin: mean 2, sample variance 1, so the scale is 1 + 0.00001.
  std::vector<float> values{1, 5, 2, 5, 3, 5, 7, 7};  // frame-major, 2 bins, 4 frames
  UnifiedMelExtractor::normalizePerFeature(values, 2, 4, 3);
  EXPECT_EQ(values, (std::vector<float>{-1 / 1.00001f, 0, 0, 0, 1 / 1.00001f, 0, 0, 0}));

  std::vector<float> one{4, 9, 1, 1};
  UnifiedMelExtractor::normalizePerFeature(one, 2, 2, 1);  // one frame: 0 / (0 + eps)
  EXPECT_EQ(one, (std::vector<float>{0, 0, 0, 0}));
}

TEST(UnifiedMelFeatures, ValidFramesOfAnOfflineWindow) {
  const UnifiedMelExtractor extractor = UnifiedMelExtractor::make(128, 240000);
  ASSERT_EQ(extractor.totalFrames, 1501);
  std::vector<float> window = testing::streamSamples(0, 240000);
  auto check = [&](int64_t validCount, int32_t validFrames) {
    SCOPED_TRACE(validCount);
    std::fill(window.begin() + validCount, window.end(), 0.0f);
    const auto [mel, length] = extractor.features(window, validCount);
    EXPECT_EQ(mel->shape(), (std::vector<int64_t>{1, 128, 1501}));
    EXPECT_EQ(length->dataType(), coreml::DataType::Int32);
    EXPECT_EQ(length->data<int32_t>()[0], validFrames);
    const float* values = mel->data<float>();
    for (int64_t m = 0; m < 128; ++m) {
      double sum = 0, squares = 0;
      for (int64_t t = 0; t < 1501; ++t) {
        const float v = values[m * 1501 + t];
        if (t >= validFrames) {
          ASSERT_EQ(v, 0.0f) << "bin " << m << " frame " << t;
        } else {
          sum += v;
          squares += v * v;
        }
      }
      if (validFrames > 1) {
        // Summed in single precision.
        EXPECT_NEAR(sum / validFrames, 0.0, 5e-3) << "bin " << m;
        EXPECT_NEAR(std::sqrt(squares / (validFrames - 1)), 1.0, 5e-3) << "bin " << m;
      } else {
        EXPECT_EQ(sum, 0.0);
      }
    }
  };
  check(239360, 1496);
  check(300, 1);
  check(159, 0);
  EXPECT_THROW(extractor.features(std::vector<float>(1000), 1000), std::invalid_argument);
}

// ---- Greedy decoding ----

ScriptFrame token(int32_t id) { return {id, kUnifiedBlank}; }
ScriptFrame blank() { return {kUnifiedBlank, kUnifiedBlank}; }

class UnifiedDecoding : public ::testing::Test {
 protected:
  UnifiedDecoding() {
    testing::writeUnifiedDecoder(dir_.path() / "decoder.mlmodelc");
    testing::writeUnifiedJoint(dir_.path() / "joint.mlmodelc");
  }

  UnifiedRnntDecoder decoder(UnifiedConfig config = {}, const std::string& joint = "joint.mlmodelc") {
    return UnifiedRnntDecoder(coreml::MLModel::load(dir_.path() / "decoder.mlmodelc"),
                              coreml::MLModel::load(dir_.path() / joint), config);
  }

  TempDir dir_;
};

struct StateSnapshot {
  explicit StateSnapshot(const UnifiedRnntDecoder& d) : h(d.hState()), c(d.cState()), last(d.lastToken()) {}
  coreml::MLMultiArrayPtr h, c;
  int32_t last;
  void expectSameAs(const UnifiedRnntDecoder& d) const {
    EXPECT_EQ(d.hState(), h);
    EXPECT_EQ(d.cState(), c);
    EXPECT_EQ(d.lastToken(), last);
  }
};

TEST_F(UnifiedDecoding, FreshStateAndTheEmptyRange) {
  UnifiedRnntDecoder d = decoder();
  EXPECT_EQ(d.lastToken(), 1024);
  EXPECT_EQ(d.hState()->shape(), (std::vector<int64_t>{2, 1, 640}));
  const auto encoded = testing::scriptedEncoderOutput({token(3)});
  const StateSnapshot before(d);
  EXPECT_TRUE(d.decode(*encoded, 0, 0, 0).empty());
  before.expectSameAs(d);

  // The decoder runs once even for an empty range: a decoder without outputs fails there.
  testing::writeLstmDecoder(dir_.path() / "broken.mlmodelc", {.layers = 2, .hOutput = "h"});
  UnifiedRnntDecoder broken(coreml::MLModel::load(dir_.path() / "broken.mlmodelc"),
                            coreml::MLModel::load(dir_.path() / "joint.mlmodelc"), UnifiedConfig{});
  try {
    broken.decode(*encoded, 0, 0, 0);
    FAIL() << "expected a failure";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(), "ASR processing failed: Unified decoder failed");
  }
}

TEST_F(UnifiedDecoding, EmissionsFramesAndTheSymbolCap) {
  UnifiedRnntDecoder d = decoder();
  // Frame 1 alternates 3, 4 without a blank: capped at 10 tokens, then frame 2 goes on.
  const auto encoded = testing::scriptedEncoderOutput({token(7), {3, 4}, token(5), blank(), token(6)});
  const auto emissions = d.decode(*encoded, 0, 5, 162);
  std::vector<Emission> expected{{7, 162, 0.75f}};
  for (int i = 0; i < 10; ++i) expected.push_back({i % 2 == 0 ? 3 : 4, 163, 0.75f});
  expected.push_back({5, 164, 0.75f});
  expected.push_back({6, 166, 0.75f});
  EXPECT_EQ(emissions, expected);
  EXPECT_EQ(d.lastToken(), 6);

  // Frames count from the array's start, not the range's.
  d.reset();
  EXPECT_EQ(d.decode(*encoded, 2, 5, 10), (std::vector<Emission>{{5, 12, 0.75f}, {6, 14, 0.75f}}));
}

TEST_F(UnifiedDecoding, StateCarriesAcrossCalls) {
  UnifiedRnntDecoder d = decoder();
  EXPECT_EQ(d.decode(*testing::scriptedEncoderOutput({token(3)}), 0, 1, 0).size(), 1u);
  // The joint answers the blank when the last token repeats: the next call knows 3 came last.
  const auto again = testing::scriptedEncoderOutput({token(3)});
  EXPECT_TRUE(d.decode(*again, 0, 1, 1).empty());
  d.reset();
  EXPECT_EQ(d.lastToken(), 1024);
  EXPECT_EQ(d.decode(*again, 0, 1, 1), (std::vector<Emission>{{3, 1, 0.75f}}));
}

TEST_F(UnifiedDecoding, NoSymbolsPerFrameAndNoProbability) {
  UnifiedConfig config;
  config.maxSymbolsPerFrame = 0;
  UnifiedRnntDecoder capped = decoder(config);
  const StateSnapshot before(capped);
  EXPECT_TRUE(capped.decode(*testing::scriptedEncoderOutput({token(3), token(4)}), 0, 2, 0).empty());
  before.expectSameAs(capped);

  testing::writeUnifiedJoint(dir_.path() / "joint-no-prob.mlmodelc", false);
  UnifiedRnntDecoder d = decoder({}, "joint-no-prob.mlmodelc");
  EXPECT_EQ(d.decode(*testing::scriptedEncoderOutput({token(3)}), 0, 1, 0), (std::vector<Emission>{{3, 0, 0.0f}}));
}

TEST_F(UnifiedDecoding, FailuresLeaveTheState) {
  UnifiedRnntDecoder d = decoder();
  d.decode(*testing::scriptedEncoderOutput({token(2)}), 0, 1, 0);
  const StateSnapshot before(d);
  // The joint emits a token the decoder cannot embed after a good one.
  EXPECT_ANY_THROW(d.decode(*testing::scriptedEncoderOutput({token(5), token(testing::kFailingToken)}), 0, 2, 1));
  before.expectSameAs(d);
  // A range beyond the encoder output.
  EXPECT_THROW(d.decode(*testing::scriptedEncoderOutput({token(5)}), 0, 2, 1), ASRError);
  before.expectSameAs(d);

  testing::writeScriptedJoint(dir_.path() / "joint-other.mlmodelc", "other");
  UnifiedRnntDecoder noToken = decoder({}, "joint-other.mlmodelc");
  const StateSnapshot fresh(noToken);
  try {
    noToken.decode(*testing::scriptedEncoderOutput({token(5)}), 0, 1, 0);
    FAIL() << "expected a failure";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(), "ASR processing failed: Unified joint decision missing token_id");
  }
  fresh.expectSameAs(noToken);
}

}  // namespace unified_decoding_test
}  // namespace
}  // namespace sonveil
