#include <gtest/gtest.h>

#include "sonveil/enhancement/clarent_config.h"
#include "sonveil/enhancement/clarent_model_names.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace clarent_config_test {

TEST(ClarentConfigTest, VariantsChunksAndTheDefault) {
  const ClarentConfig& config = ClarentConfig::defaults();
  EXPECT_EQ(config.variant.rawValue(), "v1.3");
  EXPECT_EQ(config.chunk.rawValue(), "256ms");
  EXPECT_EQ(config.chunk.samplesPerCall(), 4096);
  EXPECT_EQ(config.chunk.framesPerCall(), 16);
  EXPECT_EQ(config.computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(ClarentChunk(ClarentChunk::realtime16ms).samplesPerCall(), 256);
  EXPECT_EQ(ClarentChunk(ClarentChunk::realtime16ms).framesPerCall(), 1);

  EXPECT_EQ(ClarentVariant::fromRawValue("v1.3"), ClarentVariant::v13);
  EXPECT_EQ(ClarentVariant::fromRawValue("v1.2"), ClarentVariant::v12);
  for (const char* text : {"V1.3", "1.3", ""}) EXPECT_FALSE(ClarentVariant::fromRawValue(text)) << text;
  EXPECT_EQ(ClarentChunk::fromRawValue("16ms"), ClarentChunk::realtime16ms);
  EXPECT_FALSE(ClarentChunk::fromRawValue("16 ms"));
  EXPECT_EQ(ClarentVariant::allCases()[0], ClarentVariant::v13);
  EXPECT_EQ(ClarentChunk::allCases()[1], ClarentChunk::batch256ms);

  EXPECT_EQ(ModelNames::Clarent::modelFile(config.variant, config.chunk), "clarent-v1.3-4.8M-256ms.mlmodelc");
  EXPECT_EQ(ModelNames::Clarent::variantKey(config.variant, config.chunk), "v1.3-256ms");
}

TEST(ClarentConfigTest, ErrorTexts) {
  struct Case {
    ClarentError error;
    const char* text;
  };
  const std::vector<Case> cases{
      {ClarentError::lengthMismatch(5, 0), "CLARENT mic (5) and reference (0) sample counts differ"},
      {ClarentError::modelLoadingFailed("model lacks 'mic'/'ref' inputs"),
       "Failed to load CLARENT model: model lacks 'mic'/'ref' inputs"},
      {ClarentError::modelProcessingFailed("missing 'enhanced' output"),
       "CLARENT processing failed: missing 'enhanced' output"},
      {ClarentError::notInitialized(), "CLARENT not initialized"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.text);
  EXPECT_EQ(ClarentError::lengthMismatch(5, 0).micCount(), 5);
  EXPECT_EQ(ClarentError::lengthMismatch(5, 0).errorCase(), ClarentError::Case::lengthMismatch);
}

}  // namespace clarent_config_test
}  // namespace
}  // namespace sonveil
