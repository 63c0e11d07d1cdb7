#include "sonveil/asr/vocabulary/context_biasing_constants.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace context_biasing_constants_test {

using testing::ScopedEnv;
using C = ContextBiasingConstants;

TEST(ContextBiasingConstants, FixedValues) {
  EXPECT_EQ(C::wildcardTokenId, -1);
  EXPECT_EQ(C::defaultBlankId, 1024);
  EXPECT_EQ(C::defaultMinSpotterScore, -15.0f);
  EXPECT_EQ(C::defaultMinVocabCtcScore, -12.0f);
  EXPECT_EQ(C::ctcTemperature, 1.0f);
  EXPECT_EQ(C::blankBias, 0.0f);
  EXPECT_EQ(C::minSimilarityFloor, 0.5f);
  EXPECT_EQ(C::defaultMinSimilarity, 0.52f);
  EXPECT_EQ(C::defaultMinCombinedConfidence, 0.54f);
  EXPECT_EQ(C::lengthRatioThreshold, 0.75f);
  EXPECT_EQ(C::shortWordSimilarity, 0.8f);
  EXPECT_EQ(C::stopwordSpanSimilarity, 0.85f);
  EXPECT_EQ(C::defaultCbw, 3.0f);
  EXPECT_EQ(C::defaultAlpha, 0.5f);
  EXPECT_EQ(C::defaultMarginSeconds, 0.1);
  EXPECT_EQ(C::largeVocabThreshold, 10);
  EXPECT_EQ(C::extraLargeVocabThreshold, 100);
  EXPECT_EQ(C::baselineTokenCountForThreshold, 3);
  EXPECT_EQ(C::thresholdRelaxationPerToken, 1.0f);
  EXPECT_EQ(C::defaultReferenceTokenCount, 3);
  EXPECT_TRUE(C::defaultUseAdaptiveThresholds);
  EXPECT_EQ(C::shortWordMaxLength, 4);
  EXPECT_FALSE(C::useBkTree);
  EXPECT_EQ(C::bkTreeMaxDistance, 3);
}

TEST(ContextBiasingConstants, PresetByVocabularySize) {
  const std::vector<std::pair<int64_t, float>> cases = {{-3, 0.5f}, {0, 0.5f},    {10, 0.5f},
                                                        {11, 0.55f}, {100, 0.55f}, {101, 0.6f}};
  for (const auto& [size, similarity] : cases) {
    EXPECT_EQ(C::rescorerConfig(size), (C::VocabSizeConfig{similarity, 4.5f})) << size;
  }
}

TEST(ContextBiasingConstants, PivotReadsWholeSignedIntegers) {
  const std::vector<std::pair<std::optional<std::string>, int64_t>> cases = {
      {"+2", 2}, {"-1", -1}, {" 2", 1}, {"2 ", 1}, {"2.0", 1}, {"", 1}, {"0x10", 1},
      {"99999999999999999999", 1}, {"9223372036854775807", INT64_MAX}, {std::nullopt, 1}};
  for (const auto& [value, expected] : cases) {
    ScopedEnv env("SONV_CBW_TAPER_PIVOT", value);
    EXPECT_EQ(C::defaultShortTermCbwTaperPivot(), expected) << value.value_or("<unset>");
  }
}

TEST(ContextBiasingConstants, ExponentReadsWholeCLocaleFloats) {
  const std::vector<std::pair<std::string, float>> cases = {
      {"1.5", 1.5f}, {"1e1", 10.0f}, {"0x1p1", 2.0f}, {"-0.25", -0.25f},
      {" 1.5", 2.0f}, {"1.5 ", 2.0f}, {"\t1.5", 2.0f}, {"", 2.0f}, {"1,5", 2.0f}, {"abc", 2.0f}};
  for (const auto& [value, expected] : cases) {
    ScopedEnv env("SONV_CBW_TAPER_EXP", value);
    EXPECT_EQ(C::defaultShortTermCbwTaperExponent(), expected) << "'" << value << "'";
  }
  ScopedEnv inf("SONV_CBW_TAPER_EXP", "inf");
  EXPECT_TRUE(std::isinf(C::defaultShortTermCbwTaperExponent()));
  ScopedEnv nan("SONV_SPOTTER_MIN_SIM", "nan");
  EXPECT_TRUE(std::isnan(C::defaultSpotterRescueMinSimilarity()));
  ScopedEnv multi("SONV_SPOTTER_MIN_SIM_MULTI", "1.7");
  EXPECT_EQ(C::defaultSpotterRescueMultiWordMinSimilarity(), 1.7f);  // no range check
}

TEST(ContextBiasingConstants, RescueSwitchReadsBooleanWords) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {"OFF", false}, {"No", false}, {"0", false}, {"false", false}, {"YES", true}, {"on", true},
      {"off ", true}, {"disabled", true}, {"", true}, {std::nullopt, true}};
  for (const auto& [value, expected] : cases) {
    ScopedEnv env("SONV_SPOTTER_RESCUE", value);
    EXPECT_EQ(C::defaultSpotterRescueEnabled(), expected) << value.value_or("<unset>");
  }
}

TEST(ContextBiasingConstants, ComputedValuesReadTheEnvironmentAtEveryAccess) {
  ScopedEnv env("SONV_SPOTTER_MIN_SIM", "0.25");
  EXPECT_EQ(C::defaultSpotterRescueMinSimilarity(), 0.25f);
  setenv("SONV_SPOTTER_MIN_SIM", "0.75", 1);
  EXPECT_EQ(C::defaultSpotterRescueMinSimilarity(), 0.75f);
}

}  // namespace context_biasing_constants_test
}  // namespace
}  // namespace sonveil
