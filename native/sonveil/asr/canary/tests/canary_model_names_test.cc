#include "sonveil/asr/canary/canary_model_names.h"

#include <gtest/gtest.h>

#include <optional>

#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace canary_model_names_test {

TEST(CanaryModelNamesTest, PrecisionRawValuesMatchExactly) {
  EXPECT_EQ(CanaryPrecision::fromRawValue("int8"), CanaryPrecision::int8);
  EXPECT_EQ(CanaryPrecision::fromRawValue("int8 "), std::nullopt);
  for (auto p : CanaryPrecision::allCases()) EXPECT_EQ(CanaryPrecision::fromRawValue(p.rawValue()), p);
}

// Each precision asks for the set the hub's catalogue row gives for its raw value.
TEST(CanaryModelNamesTest, EveryPrecisionMatchesTheCatalogueRow) {
  for (auto p : CanaryPrecision::allCases()) {
    EXPECT_EQ(ModelNames::Canary::requiredModels(p), ModelNames::getRequiredModelNames(Repo::canary1bV2, p.rawValue()))
        << p.rawValue();
  }
}

}  // namespace canary_model_names_test
}  // namespace
}  // namespace sonveil
