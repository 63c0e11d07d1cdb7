#include "sonveil/tts/pocket/pocket_tts_config.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace pocket_tts_config_test {

using U = coreml::MLComputeUnits;
using R = PocketTtsComputeUnits::Resolved;

TEST(PocketTtsConfigTest, ComputeUnitResolution) {
  struct Case {
    PocketTtsComputeUnits units;
    PocketTtsModelPlacement placement;
    R expected;
  };
  const PocketTtsComputeUnits avoid = PocketTtsComputeUnits::avoidNeuralEngine();
  PocketTtsComputeUnits explicitFlow;
  explicitFlow.flowLM = U::cpuOnly;
  explicitFlow.mimiDecoder = U::all;
  const Case cases[] = {
      {PocketTtsComputeUnits::defaults(), PocketTtsModelPlacement::ane, {U::all, U::cpuAndNeuralEngine, U::all, U::cpuOnly}},
      {PocketTtsComputeUnits::defaults(), PocketTtsModelPlacement::gpu, {U::all, U::all, U::all, U::cpuOnly}},
      {PocketTtsComputeUnits::defaults(), PocketTtsModelPlacement::aneState, {U::all, U::all, U::all, U::cpuOnly}},
      {avoid, PocketTtsModelPlacement::gpu, {U::cpuAndGPU, U::cpuAndGPU, U::cpuAndGPU, U::cpuOnly}},
      {avoid, PocketTtsModelPlacement::ane, {U::cpuAndGPU, U::cpuAndGPU, U::cpuAndGPU, U::cpuOnly}},
      {avoid, PocketTtsModelPlacement::aneState, {U::cpuAndGPU, U::cpuAndGPU, U::cpuAndGPU, U::cpuOnly}},
      {explicitFlow, PocketTtsModelPlacement::ane, {U::all, U::cpuOnly, U::all, U::all}},
      {PocketTtsComputeUnits::uniform(U::cpuAndGPU), PocketTtsModelPlacement::ane,
       {U::cpuAndGPU, U::cpuAndGPU, U::cpuAndGPU, U::cpuAndGPU}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.units.resolved(c.placement), c.expected) << rawValue(c.placement);
  EXPECT_EQ(avoid.mimiEncoder, U::cpuAndGPU);
  EXPECT_EQ(PocketTtsComputeUnits::uniform(U::cpuOnly).mimiEncoder, U::cpuOnly);
}

TEST(PocketTtsConfigTest, RawValues) {
  EXPECT_EQ(PocketTtsLanguage::fromRawValue("french_24l"), PocketTtsLanguage::french24L);
  for (const char* bad : {"French", "french", "english ", "", "ENGLISH"})
    EXPECT_FALSE(PocketTtsLanguage::fromRawValue(bad)) << bad;
  ASSERT_EQ(PocketTtsLanguage::allCases().size(), 10u);
  for (PocketTtsLanguage language : PocketTtsLanguage::allCases()) {
    EXPECT_EQ(PocketTtsLanguage::fromRawValue(language.rawValue()), language);
    const bool big = language.rawValue().ends_with("_24l");
    EXPECT_EQ(language.transformerLayers(), big ? 24 : 6) << language.rawValue();
  }
  EXPECT_EQ(PocketTtsLanguage(PocketTtsLanguage::german24L).repoSubdirectory(), "v2.1/german_24l");

  EXPECT_EQ(pocketTtsModelPlacement("ane-state"), PocketTtsModelPlacement::aneState);
  EXPECT_EQ(pocketTtsModelPlacement("gpu"), PocketTtsModelPlacement::gpu);
  EXPECT_EQ(pocketTtsModelPlacement("ane"), PocketTtsModelPlacement::ane);
  EXPECT_FALSE(pocketTtsModelPlacement("aneState"));
  EXPECT_FALSE(pocketTtsModelPlacement("GPU"));
}

TEST(PocketTtsConfigTest, LabelsAndErrorTexts) {
  EXPECT_EQ(pocketTtsLabel(U::cpuOnly), "cpuOnly");
  EXPECT_EQ(pocketTtsLabel(U::cpuAndGPU), "cpuAndGPU");
  EXPECT_EQ(pocketTtsLabel(U::all), "all");
  EXPECT_EQ(pocketTtsLabel(U::cpuAndNeuralEngine), "cpuAndNeuralEngine");
  EXPECT_EQ(pocketTtsLabel(static_cast<U>(7)), "unknown(7)");

  EXPECT_EQ(PocketTTSError::modelNotFound("x").description(), "Model x not found");
  EXPECT_EQ(PocketTTSError::corruptedModel("x").description(), "Model x is corrupted");
  EXPECT_EQ(PocketTTSError::downloadFailed("x").description(), "Download failed: x");
  EXPECT_EQ(PocketTTSError::processingFailed("").description(), "Processing failed: ");
}

}  // namespace pocket_tts_config_test
}  // namespace
}  // namespace sonveil
