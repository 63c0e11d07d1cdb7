#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"

namespace sonveil {
namespace {
namespace streaming_model_variant_test {

using Variant = StreamingModelVariant;
using Family = StreamingModelVariant::EngineFamily;

struct Expected {
  Variant variant;
  const char* rawValue;
  const char* displayName;
  Family family;
  Repo repo;
};

const std::vector<Expected> kTable = {
    {Variant::parakeetEou160ms, "parakeet-eou-160ms", "Parakeet EOU 120M (160ms)", Family::parakeetEou,
     Repo::parakeetEou160},
    {Variant::parakeetEou320ms, "parakeet-eou-320ms", "Parakeet EOU 120M (320ms)", Family::parakeetEou,
     Repo::parakeetEou320},
    {Variant::parakeetEou1280ms, "parakeet-eou-1280ms", "Parakeet EOU 120M (1280ms)", Family::parakeetEou,
     Repo::parakeetEou1280},
    {Variant::nemotron2240ms, "nemotron-2240ms", "Nemotron 0.6B (2240ms)", Family::nemotron,
     Repo::nemotronStreaming2240},
    {Variant::nemotron1120ms, "nemotron-1120ms", "Nemotron 0.6B (1120ms)", Family::nemotron,
     Repo::nemotronStreaming1120},
    {Variant::nemotron560ms, "nemotron-560ms", "Nemotron 0.6B (560ms)", Family::nemotron, Repo::nemotronStreaming560},
    {Variant::parakeetUnified2080ms, "parakeet-unified-2080ms", "Parakeet Unified 0.6B (2080ms)",
     Family::parakeetUnified, Repo::parakeetUnified},
    {Variant::parakeetUnified1120ms, "parakeet-unified-1120ms", "Parakeet Unified 0.6B (1120ms)",
     Family::parakeetUnified, Repo::parakeetUnified},
    {Variant::parakeetUnified320ms, "parakeet-unified-320ms", "Parakeet Unified 0.6B (320ms)",
     Family::parakeetUnified, Repo::parakeetUnified},
    {Variant::parakeetUnified640ms, "parakeet-unified-640ms", "Parakeet Unified 0.6B (640ms)",
     Family::parakeetUnified, Repo::parakeetUnified},
    {Variant::parakeetUnifiedOffline15s, "parakeet-unified-offline-15s", "Parakeet Unified 0.6B (offline 15s batch)",
     Family::parakeetUnified, Repo::parakeetUnified},
};

TEST(StreamingModelVariant, TableInDeclarationOrder) {
  const auto all = Variant::allCases();
  ASSERT_EQ(all.size(), kTable.size());
  std::unordered_set<Variant> seen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Expected& e = kTable[i];
    SCOPED_TRACE(e.rawValue);
    EXPECT_EQ(all[i], e.variant);
    EXPECT_EQ(all[i].rawValue(), e.rawValue);
    EXPECT_EQ(Variant::fromRawValue(e.rawValue), e.variant);
    EXPECT_EQ(all[i].displayName(), e.displayName);
    EXPECT_EQ(all[i].engineFamily(), e.family);
    EXPECT_EQ(all[i].repo(), e.repo);
    EXPECT_EQ(all[i].eouChunkSize().has_value(), e.family == Family::parakeetEou);
    EXPECT_EQ(all[i].nemotronChunkSize().has_value(), e.family == Family::nemotron);
    seen.insert(all[i]);
  }
  EXPECT_EQ(seen.size(), Variant::count);
  EXPECT_EQ(Variant(Variant::parakeetEou1280ms).eouChunkSize(), StreamingChunkSize::ms1280);
  EXPECT_EQ(Variant(Variant::nemotron560ms).nemotronChunkSize(), NemotronChunkSize::ms560);
  EXPECT_EQ(Variant(Variant::nemotron560ms).repo().subPath(), "nemotron_coreml_560ms");

  for (const char* text : {"Parakeet-EOU-160ms", "parakeet-eou-160", "nemotron-2240MS", "", "parakeet-unified"}) {
    EXPECT_FALSE(Variant::fromRawValue(text).has_value()) << text;
  }
}

TEST(StreamingModelVariant, EngineFamilyRawValues) {
  EXPECT_EQ(Family::fromRawValue("parakeet-eou"), Family::parakeetEou);
  EXPECT_EQ(Family::fromRawValue("nemotron"), Family::nemotron);
  EXPECT_EQ(Family::fromRawValue("parakeet-unified"), Family::parakeetUnified);
  EXPECT_EQ(Family(Family::parakeetUnified).rawValue(), "parakeet-unified");
  EXPECT_FALSE(Family::fromRawValue("unified").has_value());
  EXPECT_FALSE(Family::fromRawValue("Nemotron").has_value());
}

TEST(StreamingModelVariant, UnifiedConfigOfTheStreamingUnifiedVariantsOnly) {
  struct Case {
    Variant variant;
    int64_t chunkFrames, rightFrames;
  };
  for (const Case& c : {Case{Variant::parakeetUnified2080ms, 13, 13}, Case{Variant::parakeetUnified1120ms, 7, 7},
                        Case{Variant::parakeetUnified320ms, 2, 2}, Case{Variant::parakeetUnified640ms, 7, 1}}) {
    SCOPED_TRACE(std::string(c.variant.rawValue()));
    const std::optional<UnifiedConfig> config = c.variant.unifiedConfig();
    ASSERT_TRUE(config.has_value());
    UnifiedConfig expected;  // the common values: 16 kHz, 1280-sample frames, 128 bands, ...
    expected.leftFrames = 70;
    expected.chunkFrames = c.chunkFrames;
    expected.rightFrames = c.rightFrames;
    EXPECT_EQ(*config, expected);
    // The number in the name is the latency of chunk and right context.
    EXPECT_NE(c.variant.rawValue().find(std::to_string(config->latencyMs()) + "ms"), std::string_view::npos);
  }
  for (Variant v : {Variant::parakeetEou160ms, Variant::parakeetEou320ms, Variant::parakeetEou1280ms,
                    Variant::nemotron2240ms, Variant::nemotron1120ms, Variant::nemotron560ms,
                    Variant::parakeetUnifiedOffline15s}) {
    EXPECT_FALSE(v.unifiedConfig().has_value()) << v.rawValue();
  }
}

TEST(StreamingModelVariant, CreateManagerBuildsTheVariantsEngine) {
  coreml::MLModelConfiguration given;
  given.computeUnits = coreml::MLComputeUnits::cpuOnly;
  given.functionName = "given";

  for (Variant variant : Variant::allCases()) {
    SCOPED_TRACE(std::string(variant.rawValue()));
    const std::shared_ptr<StreamingAsrManager> engine = variant.createManager(given);
    ASSERT_NE(engine, nullptr);
    if (auto eou = std::dynamic_pointer_cast<StreamingEouAsrManager>(engine)) {
      EXPECT_EQ(variant.engineFamily(), Family::parakeetEou);
      EXPECT_EQ(eou->chunkSize(), *variant.eouChunkSize());
      EXPECT_EQ(eou->eouDebounceMs(), 1280);
      EXPECT_FALSE(eou->debugFeatures());
      EXPECT_EQ(eou->configuration().functionName, "given");
    } else if (auto nemotron = std::dynamic_pointer_cast<StreamingNemotronAsrManager>(engine)) {
      EXPECT_EQ(variant.engineFamily(), Family::nemotron);
      EXPECT_EQ(nemotron->requestedChunkSize(), variant.nemotronChunkSize());
      EXPECT_EQ(nemotron->mlConfiguration().functionName, "given");
    } else if (auto streaming = std::dynamic_pointer_cast<StreamingUnifiedAsrManager>(engine)) {
      EXPECT_EQ(streaming->config(), *variant.unifiedConfig());
      EXPECT_EQ(streaming->encoderPrecision(), UnifiedEncoderPrecision::int8);
      EXPECT_EQ(streaming->mlConfiguration().functionName, "given");
      EXPECT_EQ(engine->displayName(), variant.displayName());
    } else if (auto offline = std::dynamic_pointer_cast<UnifiedAsrManager>(engine)) {
      EXPECT_EQ(variant, Variant::parakeetUnifiedOffline15s);
      EXPECT_EQ(offline->config(), UnifiedConfig::latency2080ms());
      EXPECT_EQ(offline->encoderPrecision(), UnifiedEncoderPrecision::int8);
      EXPECT_EQ(offline->mlConfiguration().functionName, "given");
      EXPECT_EQ(engine->displayName(), variant.displayName());
    } else {
      ADD_FAILURE() << "unexpected engine kind";
    }
  }
}

TEST(StreamingModelVariant, EveryCallMakesAFreshEngine) {
  // Two calls, two engines.
  const auto first = Variant(Variant::parakeetUnified640ms).createManager();
  const auto second = Variant(Variant::parakeetUnified640ms).createManager();
  EXPECT_NE(first, second);

  // Without a configuration each engine gets the default one, not its own preset.
  const coreml::MLModelConfiguration defaults;
  auto nemotron = std::dynamic_pointer_cast<StreamingNemotronAsrManager>(Variant(Variant::nemotron1120ms).createManager());
  ASSERT_NE(nemotron, nullptr);
  EXPECT_EQ(nemotron->mlConfiguration().computeUnits, defaults.computeUnits);
  EXPECT_EQ(nemotron->mlConfiguration().allowLowPrecisionAccumulationOnGPU,
            defaults.allowLowPrecisionAccumulationOnGPU);
  auto offline = std::dynamic_pointer_cast<UnifiedAsrManager>(Variant(Variant::parakeetUnifiedOffline15s).createManager());
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(offline->mlConfiguration().computeUnits, defaults.computeUnits);
}

TEST(StreamingModelVariant, DisplayNameIsTheCataloguesNotTheEngines) {
  // The 320 ms variant runs 630 ms windows and its engine says so.
  EXPECT_EQ(Variant(Variant::parakeetEou320ms).displayName(), "Parakeet EOU 120M (320ms)");
  EXPECT_EQ(Variant(Variant::parakeetEou320ms).createManager()->displayName(), "Parakeet EOU 120M (630ms)");
  EXPECT_EQ(Variant(Variant::parakeetEou160ms).createManager()->displayName(), "Parakeet EOU 120M (160ms)");
}

}  // namespace streaming_model_variant_test
}  // namespace
}  // namespace sonveil
