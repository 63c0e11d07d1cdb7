#include "sonveil/asr/streaming/unified_model_names.h"

#include <gtest/gtest.h>

#include <optional>

#include "sonveil/hub/model_names_error.h"

namespace sonveil {
namespace {
namespace unified_model_names_test {

TEST(UnifiedModelNamesTest, PrecisionRawValuesMatchExactly) {
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue("fp16"), UnifiedEncoderPrecision::fp16);
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue("Fp16"), std::nullopt);
  for (auto p : UnifiedEncoderPrecision::allCases()) EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue(p.rawValue()), p);
}

TEST(UnifiedModelNamesTest, ParakeetUnifiedEncoderNames) {
  namespace PU = ModelNames::ParakeetUnified;
  EXPECT_EQ(PU::streamingEncoderFile(UnifiedEncoderPrecision::int8, "70_13_13"), PU::streamingEncoderInt8File);
  EXPECT_EQ(PU::streamingEncoderFile(UnifiedEncoderPrecision::fp16, "70_13_13"), PU::streamingEncoderFp16File);
  EXPECT_EQ(PU::streamingEncoderFile(UnifiedEncoderPrecision::fp16, ""),
            "parakeet_unified_encoder_streaming_.mlmodelc");
  EXPECT_EQ(PU::offlineEncoderFile(UnifiedEncoderPrecision::int8), "parakeet_unified_encoder_int8.mlmodelc");
  EXPECT_EQ(PU::offlineEncoderFile(UnifiedEncoderPrecision::fp16), "parakeet_unified_encoder.mlmodelc");
  EXPECT_THROW(PU::streamingEncoderFile(UnifiedEncoderPrecision::fp16, "/../../x"), ModelNamesError);
}

}  // namespace unified_model_names_test
}  // namespace
}  // namespace sonveil
