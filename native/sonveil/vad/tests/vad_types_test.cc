#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "sonveil/vad/vad_error.h"
#include "sonveil/vad/vad_types.h"

namespace sonveil {
namespace {
namespace vad_types_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

VadSegmentationConfig withNegative(std::optional<float> negative, float offset) {
  return VadSegmentationConfig(0.15, 0.75, 14.0, 0.1, 0.3f, negative, offset, 0.098, true);
}

TEST(VadTypes, DefaultsAndInitialStates) {
  const VadConfig config = VadConfig::defaultConfig();
  EXPECT_FLOAT_EQ(config.defaultThreshold, 0.85f);
  EXPECT_FALSE(config.debugMode);

  const VadSegmentationConfig seg = VadSegmentationConfig::defaultConfig();
  EXPECT_EQ(seg.minSpeechDuration, 0.15);
  EXPECT_EQ(seg.minSilenceDuration, 0.75);
  EXPECT_EQ(seg.maxSpeechDuration, 14.0);
  EXPECT_EQ(seg.speechPadding, 0.1);
  EXPECT_EQ(seg.silenceThresholdForSplit, 0.3f);
  EXPECT_FALSE(seg.negativeThreshold.has_value());
  EXPECT_EQ(seg.negativeThresholdOffset, 0.15f);
  EXPECT_EQ(seg.minSilenceAtMaxSpeech, 0.098);
  EXPECT_TRUE(seg.useMaxPossibleSilenceAtMaxSpeech);

  const VadStreamState stream = VadStreamState::initial();
  EXPECT_EQ(stream.modelState.hiddenState, std::vector<float>(128, 0.0f));
  EXPECT_EQ(stream.modelState.cellState, std::vector<float>(128, 0.0f));
  EXPECT_EQ(stream.modelState.context, std::vector<float>(64, 0.0f));
  EXPECT_FALSE(stream.triggered);
  EXPECT_FALSE(stream.tempEndSample.has_value());
  EXPECT_EQ(stream.processedSamples, 0);
}

TEST(VadTypes, ThresholdPairs) {
  EXPECT_FLOAT_EQ(withNegative(std::nullopt, 0.15f).effectiveNegativeThreshold(0.1f), 0.01f);
  EXPECT_FLOAT_EQ(withNegative(0.5f, 0.15f).effectiveNegativeThreshold(0.1f), 0.5f);
  EXPECT_FLOAT_EQ(withNegative(0.5f, 0.15f).effectiveNegativeThreshold(0.95f), 0.5f);

  struct Case {
    std::optional<float> negative;
    float offset;
    float defaultThreshold;
    float speech;
    float silence;
  };
  const Case cases[] = {
      {std::nullopt, 0.15f, 0.85f, 0.85f, 0.85f - 0.15f},
      {0.9f, 0.15f, 0.85f, 1.0f, 0.9f},
      {0.4f, 0.15f, 0.99f, 0.4f + 0.15f, 0.4f},
      {std::nullopt, 0.15f, 0.1f, 0.1f, 0.01f},
  };
  for (const Case& c : cases) {
    const VadThresholds t = thresholdPair(withNegative(c.negative, c.offset), c.defaultThreshold);
    EXPECT_EQ(t.speech, c.speech);
    EXPECT_EQ(t.negative, c.silence);
  }
}

TEST(VadTypes, ConstructionRefusesOutOfRangeValues) {
  auto make = [](double minSpeech, double minSilence, double maxSpeech, double padding,
                 float split, std::optional<float> negative, float offset, double minCut) {
    return VadSegmentationConfig(minSpeech, minSilence, maxSpeech, padding, split, negative,
                                 offset, minCut, true);
  };
  EXPECT_THROW(make(0.15, 0.75, 0.0, 0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(-0.1, 0.75, 14, 0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, -1, 14, 0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, 14, -0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, 14, 0.1, 1.5f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, 14, 0.1, 0.3f, 1.01f, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, 14, 0.1, 0.3f, {}, -0.1f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, 14, 0.1, 0.3f, {}, 0.15f, -0.1), std::invalid_argument);
  EXPECT_THROW(make(kNaN, 0.75, 14, 0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_THROW(make(0.15, 0.75, kNaN, 0.1, 0.3f, {}, 0.15f, 0.098), std::invalid_argument);
  EXPECT_NO_THROW(make(0.15, 0.75, kInf, 0.1, 0.3f, {}, 0.15f, 0.098));
  EXPECT_NO_THROW(make(0, 0, 0.001, 0, 0, 0.0f, 0, 0));
}

TEST(VadTypes, SegmentSampleArithmetic) {
  const VadSegment segment{1.0, 2.5};
  EXPECT_EQ(segment.sampleCount(16000), 24000);
  EXPECT_EQ(segment.duration(), 1.5);
  EXPECT_EQ((VadSegment{0.00006, 1.0}).startSample(16000), 0);  // 0.96 truncated
  EXPECT_EQ((VadSegment{-0.00006, 1.0}).startSample(16000), 0);  // toward zero, not down
  EXPECT_THROW((VadSegment{kInf, 1}).startSample(16000), std::out_of_range);
  EXPECT_THROW((VadSegment{0, kNaN}).endSample(16000), std::out_of_range);
  EXPECT_THROW((VadSegment{0, 1e15}).endSample(16000), std::out_of_range);
  EXPECT_THROW((VadSegment{-5e14, 5e14}).sampleCount(16000), std::out_of_range);
}

TEST(VadTypes, ErrorTexts) {
  const VadError failed = VadError::modelProcessingFailed("No VAD output");
  EXPECT_EQ(failed.description(), "Model processing failed: No VAD output");
  EXPECT_EQ(failed.fullForm(), "modelProcessingFailed(\"No VAD output\")");
  EXPECT_EQ(failed.message(), "No VAD output");
  EXPECT_EQ(VadError::notInitialized().description(), "VAD system not initialized");
  EXPECT_EQ(VadError::modelLoadingFailed().description(), "Failed to load VAD model");
  EXPECT_EQ(VadError::modelLoadingFailed().fullForm(), "modelLoadingFailed");
}

}  // namespace vad_types_test
}  // namespace
}  // namespace sonveil
