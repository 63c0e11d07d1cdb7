#include "sonveil/tts/chatterbox/chatterbox_nano_model_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace chatterbox_nano_model_names_test {

using Files = std::set<std::string>;

TEST(ChatterboxNanoModelNamesTest, CapacityRawValuesMatchExactly) {
  EXPECT_EQ(ChatterboxNanoOutputCapacity::fromRawValue("extended"), ChatterboxNanoOutputCapacity::extended);
  EXPECT_EQ(ChatterboxNanoOutputCapacity::fromRawValue("EXTENDED"), std::nullopt);
}

TEST(ChatterboxNanoModelNamesTest, ExtendedCapacitySwapsFlowAndVocoder) {
  const Files extended = ModelNames::ChatterboxNano::requiredModels(ChatterboxNanoOutputCapacity::extended);
  EXPECT_EQ(extended.count("FlowMean-N500-fp16.mlmodelc"), 0u);
  EXPECT_EQ(extended.count("HiFT-T1000-fp16.mlmodelc"), 0u);
  EXPECT_EQ(extended, ModelNames::getRequiredModelNames(Repo::chatterboxNano, "extended"));
  EXPECT_EQ(ModelNames::ChatterboxNano::requiredModels(ChatterboxNanoOutputCapacity::standard),
            ModelNames::getRequiredModelNames(Repo::chatterboxNano));
}

}  // namespace chatterbox_nano_model_names_test
}  // namespace
}  // namespace sonveil
