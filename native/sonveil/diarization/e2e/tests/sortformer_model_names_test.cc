#include "sonveil/diarization/e2e/sortformer_model_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace sortformer_model_names_test {

TEST(SortformerModelNamesTest, PrecisionRawValuesMatchExactly) {
  EXPECT_EQ(ModelNames::Sortformer::ModelPrecision::fromRawValue("palettized"),
            ModelNames::Sortformer::ModelPrecision::palettized);
}

// The hub's catalogue row names the same files without knowing the diarizer.
TEST(SortformerModelNamesTest, CatalogueRowListsEveryVariant) {
  EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::sortformer), ModelNames::Sortformer::requiredModels());
}

TEST(SortformerModelNamesTest, SortformerFileNames) {
  namespace S = ModelNames::Sortformer;
  EXPECT_EQ(S::Variant(S::Variant::balancedV2).fileName(S::ModelPrecision::palettized),
            "v3/palettized/SortformerNvidiaLow_v2.mlmodelc");
  EXPECT_EQ(S::bundle(S::Variant::highContextV2_1), "v3/fp16/SortformerNvidiaHigh_v2.1.mlmodelc");
  EXPECT_EQ(S::bundle(S::defaultVariant), S::defaultBundle);
  EXPECT_EQ(S::offlineBundle(S::ModelPrecision::palettized), "v3/palettized/SortformerOffline_v2.1.mlmodelc");

  SortformerConfig config = S::Variant(S::Variant::efficientV2_1).defaultConfiguration();
  config.precision = S::ModelPrecision::palettized;
  EXPECT_EQ(S::bundle(config), "v3/palettized/SortformerEfficient_v2.1.mlmodelc");
  config.modelVariant = std::nullopt;
  EXPECT_EQ(S::bundle(config), std::nullopt);
}

TEST(SortformerModelNamesTest, SortformerDefaultConfigurationFillsEveryField) {
  namespace S = ModelNames::Sortformer;
  struct Row {
    S::Variant variant;
    std::int64_t chunkLen, chunkRightContext, fifoLen, spkcacheUpdatePeriod;
  };
  for (const Row& row : std::vector<Row>{{S::Variant::fastV2, 6, 7, 40, 31},
                                         {S::Variant::fastV2_1, 6, 7, 40, 31},
                                         {S::Variant::balancedV2, 6, 7, 188, 144},
                                         {S::Variant::balancedV2_1, 6, 7, 188, 144},
                                         {S::Variant::highContextV2, 340, 40, 40, 340},
                                         {S::Variant::highContextV2_1, 340, 40, 40, 340},
                                         {S::Variant::efficientV2_1, 25, 7, 40, 31}}) {
    SCOPED_TRACE(std::string(row.variant.name()));
    const SortformerConfig c = row.variant.defaultConfiguration();
    EXPECT_EQ(c.modelVariant, row.variant);
    EXPECT_EQ(c.precision, S::ModelPrecision::fp16);
    EXPECT_EQ(c.numSpeakers, 4);
    EXPECT_EQ(c.preEncoderDims, 512);
    EXPECT_EQ(c.subsamplingFactor, 8);
    EXPECT_EQ(c.chunkLen, row.chunkLen);
    EXPECT_EQ(c.chunkLeftContext, 1);
    EXPECT_EQ(c.chunkRightContext, row.chunkRightContext);
    EXPECT_EQ(c.fifoLen, row.fifoLen);
    EXPECT_EQ(c.spkcacheLen, 188);
    EXPECT_EQ(c.spkcacheUpdatePeriod, row.spkcacheUpdatePeriod);
    EXPECT_EQ(c.spkcacheSilFramesPerSpk, 3);
    EXPECT_FALSE(c.debugMode);
    EXPECT_EQ(c.sampleRate, 16000);
    EXPECT_EQ(c.melWindow, 400);
    EXPECT_EQ(c.melStride, 160);
    EXPECT_EQ(c.melFeatures, 128);
    EXPECT_EQ(c.silenceThreshold, 0.2f);
    EXPECT_EQ(c.predScoreThreshold, 0.25f);
    EXPECT_EQ(c.scoresBoostLatest, 0.05f);
    EXPECT_EQ(c.strongBoostRate, 0.75f);
    EXPECT_EQ(c.weakBoostRate, 1.5f);
    EXPECT_EQ(c.minPosScoresRate, 0.5f);
    EXPECT_EQ(c.maxIndex, 99999);
    EXPECT_TRUE(row.variant.isCompatible(c));
  }
}

TEST(SortformerModelNamesTest, SortformerCompatibility) {
  namespace S = ModelNames::Sortformer;
  const S::Variant fast = S::Variant::fastV2, balanced = S::Variant::balancedV2, high = S::Variant::highContextV2;
  const SortformerConfig fastConfig = S::Variant(S::Variant::fastV2_1).defaultConfiguration();
  EXPECT_TRUE(fast.isCompatible(fastConfig));
  EXPECT_FALSE(balanced.isCompatible(fastConfig));  // fifoLen 40 against 188

  // Only the window product counts: 13 frames x 8 and 26 frames x 4 both give 104 + 8.
  SortformerConfig regrouped = fastConfig;
  regrouped.chunkLen = 20;
  regrouped.chunkLeftContext = 4;
  regrouped.chunkRightContext = 4;
  regrouped.subsamplingFactor = 4;
  EXPECT_TRUE(fast.isCompatible(regrouped));

  SortformerConfig otherCache = fastConfig;
  otherCache.spkcacheLen = 187;
  EXPECT_FALSE(fast.isCompatible(otherCache));

  SortformerConfig highConfig = S::Variant(S::Variant::highContextV2).defaultConfiguration();
  EXPECT_TRUE(high.isCompatible(highConfig));
  highConfig.chunkRightContext = 39;
  EXPECT_FALSE(high.isCompatible(highConfig));

  // Numbers that overflow 64 bits are incompatible, not undefined.
  SortformerConfig huge = fastConfig;
  huge.chunkLen = INT64_MAX;
  EXPECT_FALSE(fast.isCompatible(huge));
  huge = fastConfig;
  huge.subsamplingFactor = INT64_MAX;
  EXPECT_FALSE(fast.isCompatible(huge));
}

}  // namespace sortformer_model_names_test
}  // namespace
}  // namespace sonveil
