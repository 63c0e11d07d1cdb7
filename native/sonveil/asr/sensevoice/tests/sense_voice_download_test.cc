#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/common/testing/hub_test_fixture.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/sensevoice/sense_voice_manager.h"
#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace sense_voice_download_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;

using SenseVoiceHubTest = testing::HubTestFixture;

TEST_F(SenseVoiceHubTest, SenseVoiceFetchesOnlyThePrecisionsEncoder) {
  testing::writeSenseVoiceModels(staging_.path());
  testing::writeVocabularyArray(staging_.path(), {"<blank>", "a"});
  publish(Repo::senseVoiceSmall, staging_.path());

  const SenseVoiceModels models = SenseVoiceModels::downloadAndLoad(SenseVoiceEncoderPrecision::int8);
  EXPECT_EQ(models.vocabulary.size(), 2u);
  EXPECT_TRUE(fetched("SenseVoiceSmall_int8.mlmodelc"));
  EXPECT_FALSE(fetched("SenseVoiceSmall.mlmodelc"));
  EXPECT_FALSE(fetched("SenseVoiceSmall_fp32.mlmodelc"));

  const fs::path directory = SenseVoiceModels::defaultDirectory();
  EXPECT_EQ(directory, root_.path() / "Sonveil" / "Models" / "sensevoice-small");
  EXPECT_EQ(SenseVoiceModels::modelsRootDirectory(), root_.path() / "Sonveil" / "Models");
  hub_.clearRequests();
  EXPECT_EQ(SenseVoiceModels::download(SenseVoiceEncoderPrecision::int8), directory);
  EXPECT_TRUE(hub_.requests().empty());
  SenseVoiceModels::download(SenseVoiceEncoderPrecision::fp32);
  EXPECT_TRUE(SenseVoiceModels::modelsExist(directory, SenseVoiceEncoderPrecision::fp32));

  const auto recognizer = SenseVoiceManager::load(SenseVoiceEncoderPrecision::fp32);
  EXPECT_EQ(recognizer->language(), 0);
  EXPECT_EQ(recognizer->textNorm(), 15);
}

}  // namespace sense_voice_download_test
}  // namespace
}  // namespace sonveil
