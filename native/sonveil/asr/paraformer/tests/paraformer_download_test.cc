#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/common/testing/hub_test_fixture.h"
#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace paraformer_download_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;

using ParaformerHubTest = testing::HubTestFixture;

TEST_F(ParaformerHubTest, ParaformerDownloadKeepsACompleteFolderAndForceFetchesAgain) {
  testing::writeParaformerModels(staging_.path());
  testing::writeVocabularyArray(staging_.path(), {"<blank>", "<s>", "</s>", "a"});
  publish(Repo::paraformerLargeZh, staging_.path());

  const fs::path directory = ParaformerModels::defaultDirectory();
  EXPECT_EQ(directory, root_.path() / "Sonveil" / "Models" / "paraformer-large-zh");
  EXPECT_EQ(ParaformerModels::modelsRootDirectory(), root_.path() / "Sonveil" / "Models");
  EXPECT_EQ(ParaformerModels::download(ParaformerPrecision::fp16), directory);
  EXPECT_TRUE(ParaformerModels::modelsExist(directory, ParaformerPrecision::fp16));
  EXPECT_TRUE(ParaformerModels::modelsExist(directory, ParaformerPrecision::int8));

  hub_.clearRequests();
  EXPECT_EQ(ParaformerModels::download(ParaformerPrecision::int8), directory);
  EXPECT_TRUE(hub_.requests().empty());

  testing::writeTextFile(directory / "stale.txt", "left over");
  ParaformerModels::download(ParaformerPrecision::int8, /*force=*/true);
  EXPECT_FALSE(fs::exists(directory / "stale.txt"));
  EXPECT_TRUE(fetched("vocab.json"));

  const ParaformerModels models = ParaformerModels::downloadAndLoad(ParaformerPrecision::int8);
  EXPECT_EQ(models.vocabulary.size(), 4u);
  EXPECT_EQ(ParaformerManager::load(ParaformerPrecision::fp16)->models().vocabulary.size(), 4u);
}

}  // namespace paraformer_download_test
}  // namespace
}  // namespace sonveil
