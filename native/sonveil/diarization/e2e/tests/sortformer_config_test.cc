#include <cmath>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/diarization/e2e/nemotron3_types.h"
#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/diarization/e2e/sortformer_error.h"

namespace sonveil {
namespace {
namespace sortformer_config_test {

using Variant = ModelNames::Sortformer::Variant;

TEST(SortformerConfigTest, InitializerCorrections) {
  struct Case {
    SortformerConfig::Tunables in;
    std::int64_t chunkLen, spkcacheLen, period, leftContext;
  };
  auto with = [](auto change) {
    SortformerConfig::Tunables t;
    change(t);
    return t;
  };
  const std::vector<Case> cases{
      {with([](auto& t) { t.chunkLen = 0; t.spkcacheUpdatePeriod = 0; }), 1, 188, 1, 1},
      {with([](auto& t) { t.chunkLen = -3; }), 1, 188, 31, 1},
      {with([](auto& t) { t.spkcacheSilFramesPerSpk = 50; t.spkcacheLen = 100; }), 6, 204, 31, 1},
      {with([](auto& t) { t.spkcacheUpdatePeriod = 1000; }), 6, 188, 46, 1},
      {with([](auto& t) { t.spkcacheUpdatePeriod = 2; }), 6, 188, 6, 1},
      {with([](auto& t) { t.chunkLeftContext = -2; }), 6, 188, 31, -2},
  };
  for (const Case& c : cases) {
    const SortformerConfig config(c.in);
    EXPECT_EQ(config.chunkLen, c.chunkLen);
    EXPECT_EQ(config.spkcacheLen, c.spkcacheLen);
    EXPECT_EQ(config.spkcacheUpdatePeriod, c.period);
    EXPECT_EQ(config.chunkLeftContext, c.leftContext);
  }
  EXPECT_EQ(SortformerConfig(SortformerConfig::Tunables{}), SortformerConfig::defaults());
}

TEST(SortformerConfigTest, Presets) {
  struct Row {
    const SortformerConfig& preset;
    Variant variant;
    std::int64_t chunkLen, rightContext, fifoLen, period, chunkMelFrames, coreFrames;
  };
  const std::vector<Row> rows{
      {SortformerConfig::defaults(), Variant::fastV2_1, 6, 7, 40, 31, 112, 48},
      {SortformerConfig::fastV2(), Variant::fastV2, 6, 7, 40, 31, 112, 48},
      {SortformerConfig::fastV2_1(), Variant::fastV2_1, 6, 7, 40, 31, 112, 48},
      {SortformerConfig::balancedV2(), Variant::balancedV2, 6, 7, 188, 144, 112, 48},
      {SortformerConfig::balancedV2_1(), Variant::balancedV2_1, 6, 7, 188, 144, 112, 48},
      {SortformerConfig::highContextV2(), Variant::highContextV2, 340, 40, 40, 340, 3048, 2720},
      {SortformerConfig::highContextV2_1(), Variant::highContextV2_1, 340, 40, 40, 340, 3048, 2720},
      {SortformerConfig::efficientV2_1(), Variant::efficientV2_1, 25, 7, 40, 31, 264, 200},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.variant.name()));
    EXPECT_EQ(r.preset.modelVariant, r.variant);
    EXPECT_EQ(r.preset.precision, ModelNames::Sortformer::ModelPrecision::fp16);
    EXPECT_EQ(r.preset.chunkLen, r.chunkLen);
    EXPECT_EQ(r.preset.chunkLeftContext, 1);
    EXPECT_EQ(r.preset.chunkRightContext, r.rightContext);
    EXPECT_EQ(r.preset.fifoLen, r.fifoLen);
    EXPECT_EQ(r.preset.spkcacheLen, 188);
    EXPECT_EQ(r.preset.spkcacheUpdatePeriod, r.period);
    EXPECT_EQ(r.preset.chunkMelFrames(), r.chunkMelFrames);
    EXPECT_EQ(r.preset.coreFrames(), r.coreFrames);
    EXPECT_EQ(r.preset.frameDurationSeconds(), 0.08f);
  }
  EXPECT_EQ(SortformerConfig::defaults(), SortformerConfig::fastV2_1());
  EXPECT_EQ(&SortformerConfig::fastV2(), &SortformerConfig::fastV2());  // built once
}

TEST(SortformerConfigTest, CompatibilityComparesWindowFifoAndCache) {
  SortformerConfig regrouped = SortformerConfig::defaults();
  regrouped.chunkLen = 10;
  regrouped.chunkLeftContext = 0;
  regrouped.chunkRightContext = 4;  // still 14 frames
  EXPECT_TRUE(SortformerConfig::defaults().isCompatible(regrouped));
  regrouped.fifoLen = 41;
  EXPECT_FALSE(SortformerConfig::defaults().isCompatible(regrouped));
  EXPECT_FALSE(SortformerConfig::defaults().isCompatible(SortformerConfig::balancedV2()));
}

TEST(SortformerErrorTest, Descriptions) {
  EXPECT_STREQ(SortformerError::modelLoadFailed("x").what(), "Failed to load Sortformer model: x");
  EXPECT_STREQ(SortformerError::preprocessorFailed("x").what(), "Preprocessor failed: x");
  EXPECT_STREQ(SortformerError::inferenceFailed("x").what(), "Inference failed: x");
  EXPECT_STREQ(SortformerError::invalidState("x").what(), "Invalid state: x");
  EXPECT_STREQ(SortformerError::configurationError("x").what(), "Configuration error: x");
  EXPECT_STREQ(SortformerError::insufficientChunkLength("x").what(), "Insufficient chunk length: x");
  EXPECT_STREQ(SortformerError::insufficientPredsLength("x").what(), "Insufficient preds length: x");
  EXPECT_STREQ(SortformerError::notInitialized().what(), "Sortformer diarizer not initialized. Call initialize() first.");
  EXPECT_STREQ(SortformerError::invalidAudioData().what(), "Invalid audio data provided.");
}

TEST(Nemotron3ConfigTest, PresetsByName) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::int64_t chunkLen = 0;
    bool split = false;
  };
  const std::vector<Case> cases{
      {"ultra", "Nemotron3Diarizer_ultra.mlmodelc", 3},
      {"ultraLow", std::nullopt},
      {"Fast", std::nullopt},
      {"veryLow", std::nullopt},
      {"verylow", "Nemotron3Diarizer_verylow.mlmodelc", 6},
      {"fast-int8", "Nemotron3Diarizer_fast_int8.mlmodelc", 9},
      {"fast-int8-int8", "Nemotron3Diarizer_fast_int8_int8.mlmodelc", 9},
      {"-int8", std::nullopt},
      {"nope-int8", std::nullopt},
      {"fast32-split", "Nemotron3Diarizer_s32_split.mlmodelc", 32, true},
      {"fast32-split-w8a8", "Nemotron3Diarizer_s32_split_w8a8.mlmodelc", 32, true},
      {"c128-split-int8", "Nemotron3Diarizer_c128_split_int8.mlmodelc", 128, true},
      {"c192-split", "Nemotron3Diarizer_c192_split.mlmodelc", 192, true},
      {"c256-split", "Nemotron3Diarizer_c256_split.mlmodelc", 256, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto config = Nemotron3Config::preset(c.name);
    ASSERT_EQ(config.has_value(), c.file.has_value());
    if (!config) continue;
    EXPECT_EQ(config->modelFileName, *c.file);
    EXPECT_EQ(config->chunkLen, c.chunkLen);
    EXPECT_EQ(config->splitGraph, c.split);
    EXPECT_EQ(config->hubSubdirectory(), c.split ? "split" : "monolithic/v2");
    if (c.split) {
      EXPECT_EQ(config->chunkRightContext, 4);
      EXPECT_EQ(config->fifoLen, 40);
      EXPECT_EQ(config->spkcacheUpdatePeriod, 40);
    }
  }
  EXPECT_EQ(Nemotron3Config::preset("ultra"), Nemotron3Config::ultraLow());
}

TEST(Nemotron3ConfigTest, DefaultsAndDerivedValues) {
  const Nemotron3Config& fast = Nemotron3Config::fast();
  EXPECT_EQ(fast.spkcacheSilFramesPerSpk, 1);
  EXPECT_EQ(fast.predScoreThreshold, 0.25f);
  EXPECT_EQ(fast.scoresBoostLatest, 0.05f);
  EXPECT_EQ(fast.silenceThreshold, 0.2f);
  EXPECT_FALSE(fast.debugMode);
  EXPECT_EQ(fast.packedFrames(), 317);
  EXPECT_EQ(Nemotron3Config::low().packedFrames(), 541);
  EXPECT_EQ(Nemotron3Config::offline().packedFrames(), 684);
  EXPECT_EQ(Nemotron3Config::efficient().hubSubdirectory(), "monolithic/v2");
  EXPECT_EQ(Nemotron3Config::outputFrameSeconds(), 0.01f);
  EXPECT_DOUBLE_EQ(Nemotron3Config::offline().chunkSeconds(), 27.2);
  EXPECT_DOUBLE_EQ(Nemotron3Config::fast128().latencySeconds(), 10.56);
  EXPECT_EQ(fast.spkcacheShare(), 32);

  Nemotron3Config changed = fast;
  changed.chunkLen = 20;
  EXPECT_EQ(changed.chunkMelFrames(), 192);
  changed.splitGraph = true;
  EXPECT_EQ(changed.hubSubdirectory(), "split");
}

TEST(Nemotron3ConfigTest, ValidationRefusesUnrunnableSizes) {
  EXPECT_NO_THROW(Nemotron3Config::offline().validate());
  Nemotron3Config config = Nemotron3Config::fast();
  config.spkcacheLen = 15;  // below 8 x 2
  EXPECT_THROW(config.validate(), Nemotron3Error);
  config = Nemotron3Config::fast();
  config.chunkLen = 0;
  EXPECT_THROW(config.validate(), Nemotron3Error);
  config = Nemotron3Config::fast();
  config.fifoLen = std::int64_t{1} << 40;
  EXPECT_THROW(config.validate(), Nemotron3Error);
  config = Nemotron3Config::fast();
  config.weakBoostRate = INFINITY;
  try {
    config.validate();
    FAIL();
  } catch (const Nemotron3Error& e) {
    EXPECT_EQ(e.errorCase(), Nemotron3Error::Case::invalidState);
  }
}

TEST(Nemotron3TypesTest, StateSizesAndErrorTexts) {
  const Nemotron3StreamingState fast(Nemotron3Config::fast());
  EXPECT_EQ(fast.fifo.size(), 20480u);
  EXPECT_EQ(fast.fifoPreds.size(), 320u);
  EXPECT_EQ(fast.spkcache.size(), 135168u);
  EXPECT_EQ(fast.spkcachePreds.size(), 2112u);
  EXPECT_EQ(fast.spkcacheLength + fast.fifoLength, 0);
  EXPECT_FALSE(fast.spkcacheCompressed);
  const Nemotron3StreamingState low(Nemotron3Config::low());
  EXPECT_EQ(low.fifo.size(), 135168u);
  EXPECT_EQ(low.fifoPreds.size(), 2112u);

  EXPECT_STREQ(Nemotron3Error::inferenceFailed("").what(), "Nemotron 3 diarization inference failed: ");
  EXPECT_STREQ(Nemotron3Error::modelLoadFailed("m").what(), "Failed to load Nemotron 3 diarization model: m");
  EXPECT_STREQ(Nemotron3Error::invalidState("s").what(), "Invalid Nemotron 3 diarization state: s");
}

}  // namespace sortformer_config_test
}  // namespace
}  // namespace sonveil
