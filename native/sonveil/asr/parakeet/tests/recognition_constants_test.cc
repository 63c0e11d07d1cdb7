#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/parakeet/asr_config.h"
#include "sonveil/asr/parakeet/tdt_config.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace recognition_constants_test {

TEST(ASRConstants, EncoderFramesAndMinimumSamples) {
  const std::pair<int64_t, int64_t> frames[] = {{0, 0}, {1, 1}, {1280, 1}, {1281, 2}, {240000, 188}};
  for (auto [samples, expected] : frames) {
    EXPECT_EQ(ASRConstants::calculateEncoderFrames(samples), expected) << samples;
  }
  EXPECT_EQ(ASRConstants::minimumRequiredSamples(16000), 4800);
  EXPECT_EQ(ASRConstants::minimumRequiredSamples(44100), 13230);
}

TEST(ASRConstants, PunctuationTokenIdsAcceptBareMarkedAndSpacedSentenceEnds) {
  const ParakeetVocabulary vocabulary{
      {7883, "\u2581."}, {100, "\u2581the"}, {5, "?"},       {6, " !"},        {7, "\uFF1F"},
      {8, "\u2581,"},    {9, "..."},         {10, "\u2581 ."}, {11, "\u3002"}, {12, ""},
  };
  EXPECT_EQ(ASRConstants::punctuationTokenIds(vocabulary),
            (std::unordered_set<int64_t>{7883, 5, 6, 7, 11}));
  EXPECT_TRUE(ASRConstants::punctuationTokenIds({}).empty());
  EXPECT_EQ(ASRConstants::punctuationTokens(), (std::vector<int64_t>{7883, 7956, 8020}));
  EXPECT_EQ(ASRConstants::sentencePieceWordBoundary, "\xE2\x96\x81");
}

TEST(ASRConfig, DefaultsAndClamps) {
  const ASRConfig& d = ASRConfig::defaultConfig();
  EXPECT_EQ(d.sampleRate, 16000);
  EXPECT_EQ(d.encoderHiddenSize, 1024);
  EXPECT_EQ(d.parallelChunkConcurrency, 4);
  EXPECT_TRUE(d.streamingEnabled);
  EXPECT_EQ(d.streamingThreshold, 480000);
  EXPECT_FALSE(d.melChunkContextOverride.has_value());
  EXPECT_TRUE(d.melChunkContext());
  EXPECT_FALSE(d.dualDecodeArbitration);
  EXPECT_TRUE(d.seamGapRepair);
  EXPECT_EQ(d.seamGapRepairMinGapSeconds, 1.5);
  EXPECT_FALSE(ASRConfig(16000, TdtConfig::defaultConfig(), 1024, 4, true, 480000, false).melChunkContext());

  const std::pair<int64_t, int64_t> concurrency[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {8, 8}};
  for (auto [given, held] : concurrency) {
    EXPECT_EQ(ASRConfig(16000, TdtConfig::defaultConfig(), 1024, given).parallelChunkConcurrency, held) << given;
  }
  const std::pair<double, double> gaps[] = {
      {0.2, 0.5}, {2.0, 2.0}, {0.5, 0.5}, {std::numeric_limits<double>::quiet_NaN(), 0.5}};
  for (auto [given, held] : gaps) {
    ASRConfig c(16000, TdtConfig::defaultConfig(), 1024, 4, true, 480000, std::nullopt, false, true, given);
    EXPECT_EQ(c.seamGapRepairMinGapSeconds, held) << given;
  }
}

TEST(TdtConfig, DefaultsAndDurationBins) {
  const TdtConfig& c = TdtConfig::defaultConfig();
  EXPECT_TRUE(c.includeTokenDuration);
  EXPECT_EQ(c.maxSymbolsPerStep, 10);
  EXPECT_EQ(c.durationBins, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(c.blankId, 8192);
  EXPECT_EQ(c.boundarySearchFrames, 20);
  EXPECT_EQ(c.maxTokensPerChunk, 150);
  EXPECT_EQ(c.consecutiveBlankLimit, 5);

  EXPECT_EQ(TdtDurationMapping::map(0, c.durationBins), 0);
  EXPECT_EQ(TdtDurationMapping::map(4, c.durationBins), 4);
  for (int64_t bin : {-1, 5}) {
    try {
      TdtDurationMapping::map(bin, c.durationBins);
      ADD_FAILURE() << bin;
    } catch (const ASRError& e) {
      EXPECT_EQ(e.description(), "ASR processing failed: Duration bin index out of range: " + std::to_string(bin));
    }
  }
}

TEST(TdtDecoderState, ShapesAreZeroedPerLayerCount) {
  for (int64_t layers : {1, 2}) {
    TdtDecoderState state(layers);
    for (const auto& array : {state.hiddenState, state.cellState}) {
      EXPECT_EQ(array->shape(), (coreml::MLMultiArray::Shape{layers, 1, 640}));
      EXPECT_EQ(array->dataType(), coreml::DataType::Float32);
      const auto values = array->toFloatVector();
      EXPECT_EQ(values.size(), static_cast<size_t>(layers * 640));
      for (float v : values) ASSERT_EQ(v, 0.0f);
    }
    EXPECT_NE(state.hiddenState, state.cellState);
    EXPECT_TRUE(state.isCold());
    EXPECT_FALSE(state.timeJump.has_value());
  }
}

TEST(TdtDecoderState, CopiesShareArraysAndDeepCopiesDoNot) {
  TdtDecoderState state(2);
  state.lastToken = 17;
  state.timeJump = -3;
  state.predictorOutput = coreml::MLMultiArray::make({1, 640, 1}, coreml::DataType::Float32);
  state.hiddenState->setValue(5, 1.5);
  state.cellState->setValue(7, -2.5);

  TdtDecoderState shared = state;
  EXPECT_EQ(shared.hiddenState, state.hiddenState);

  TdtDecoderState copy = TdtDecoderState::deepCopy(state);
  EXPECT_NE(copy.hiddenState, state.hiddenState);
  EXPECT_EQ(copy.hiddenState->toFloatVector(), state.hiddenState->toFloatVector());
  EXPECT_EQ(copy.cellState->toFloatVector(), state.cellState->toFloatVector());
  EXPECT_EQ(copy.lastToken, 17);
  EXPECT_EQ(copy.timeJump, -3);
  EXPECT_EQ(copy.predictorOutput, nullptr);

  state.hiddenState->setValue(5, 9.0);
  state.cellState->setValue(7, 9.0);
  EXPECT_EQ(copy.hiddenState->value(5), 1.5);
  EXPECT_EQ(copy.cellState->value(7), -2.5);
}

TEST(TdtDecoderState, UpdateTakesOnlyTheOutputsPresent) {
  TdtDecoderState state(1);
  const auto oldCell = state.cellState;
  auto h = coreml::MLMultiArray::make({1, 1, 640}, coreml::DataType::Float32);
  coreml::MLDictionaryFeatureProvider output({{"h_out", coreml::MLFeatureValue(h)}});
  state.update(output);
  EXPECT_EQ(state.hiddenState, h);
  EXPECT_EQ(state.cellState, oldCell);
}

TEST(TdtDecoderStateDeathTest, MakeStopsOnAFailedAllocation) {
  EXPECT_DEATH(TdtDecoderState::make(-1), "Failed to allocate decoder state: ");
}

}  // namespace recognition_constants_test
}  // namespace
}  // namespace sonveil
