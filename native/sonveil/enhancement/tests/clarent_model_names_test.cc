#include "sonveil/enhancement/clarent_model_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace clarent_model_names_test {

TEST(ClarentModelNamesTest, RawValuesMatchExactly) {
  EXPECT_EQ(ClarentVariant::fromRawValue("v1.2"), ClarentVariant::v12);
  EXPECT_EQ(ClarentVariant::fromRawValue("v12"), std::nullopt);
  EXPECT_EQ(ClarentChunk::fromRawValue("256ms"), ClarentChunk::batch256ms);
  EXPECT_EQ(ClarentChunk::fromRawValue("256"), std::nullopt);
  for (auto v : ClarentVariant::allCases()) EXPECT_EQ(ClarentVariant::fromRawValue(v.rawValue()), v);
  for (auto c : ClarentChunk::allCases()) EXPECT_EQ(ClarentChunk::fromRawValue(c.rawValue()), c);
}

TEST(ClarentModelNamesTest, NamesAndKeys) {
  namespace C = ModelNames::Clarent;
  EXPECT_EQ(C::modelFile(ClarentVariant::v13, ClarentChunk::batch256ms), "clarent-v1.3-4.8M-256ms.mlmodelc");
  EXPECT_EQ(C::modelFile(ClarentVariant::v12, ClarentChunk::realtime16ms), "clarent-v1.2-1.3M-16ms.mlmodelc");
  EXPECT_EQ(C::variantKey(ClarentVariant::v12, ClarentChunk::batch256ms), "v1.2-256ms");
}

// Every variant and chunk is one build of the catalogue row, found by its key.
TEST(ClarentModelNamesTest, EveryVariantAndChunkIsACatalogueBuild) {
  namespace C = ModelNames::Clarent;
  std::set<std::string> files;
  for (ClarentVariant variant : ClarentVariant::allCases()) {
    for (ClarentChunk chunk : ClarentChunk::allCases()) {
      const std::string key = C::variantKey(variant, chunk);
      EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::clarent, key),
                std::set<std::string>{C::modelFile(variant, chunk)})
          << key;
      files.insert(C::modelFile(variant, chunk));
    }
  }
  EXPECT_EQ(files, C::allModels());
}

}  // namespace clarent_model_names_test
}  // namespace
}  // namespace sonveil
