#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/canary/canary_manager.h"
#include "sonveil/asr/canary/testing/canary_test_models.h"
#include "sonveil/asr/common/testing/hub_test_fixture.h"
#include "sonveil/asr/common/testing/frame_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace canary_models_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;

const std::map<int64_t, std::string> kPieces = {{100, "\u2581hi"}};

TEST(CanaryModelsTest, PrecisionsAndComputeUnits) {
  EXPECT_EQ(CanaryPrecision::fromRawValue("int8"), CanaryPrecision::int8);
  EXPECT_FALSE(CanaryPrecision::fromRawValue("FP16"));
  EXPECT_FALSE(CanaryPrecision::fromRawValue("int16"));

  TempDir folder("canary-load");
  testing::writeCanaryModels(folder.path(), "EncoderInt8", "DecoderInt8", {{13, 100}}, kPieces);
  testing::LogCapture log;
  const CanaryModels models = CanaryModels::load(folder.path(), CanaryPrecision::int8);
  EXPECT_EQ(models.preprocessor->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.encoder->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.decoder->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.projection->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(log.lines("CanaryModels"), std::vector<std::string>{"Loaded Canary (encoder/decoder: int8)"});
  EXPECT_EQ(models.tokenizer->piece(100), "\u2581hi");
}

TEST(CanaryModelsTest, MissingDecoderFailsAfterTheFirstTwoModels) {
  TempDir folder("canary-missing");
  testing::writeCanaryModels(folder.path(), "Encoder", "Decoder", {}, kPieces);
  fs::remove_all(folder.path() / "Decoder.mlmodelc");
  fs::remove_all(folder.path() / "Projection.mlmodelc");
  try {
    CanaryModels::load(folder.path(), CanaryPrecision::fp16);
    ADD_FAILURE() << "loaded without a decoder";
  } catch (const ASRError& e) {
    EXPECT_EQ(std::string(e.what()), "ASR processing failed: Canary model not found: Decoder");
  }
  // The projection only as a package: compiled at load, yet not a complete folder.
  testing::writeCanaryDecoder(folder.path() / "Decoder.mlmodelc", {});
  testing::writeFramingPreprocessor(folder.path(), "Projection", true);
  EXPECT_NE(CanaryModels::load(folder.path(), CanaryPrecision::fp16).projection, nullptr);
  EXPECT_FALSE(CanaryModels::modelsExist(folder.path(), CanaryPrecision::fp16));
}

class CanaryHubTest : public testing::HubTestFixture {
 protected:
  CanaryHubTest() {
    testing::writeCanaryModels(staging_.path(), "EncoderInt4", "DecoderInt4", {{13, 100}}, kPieces);
    testing::writeCanaryEncoder(staging_.path() / "Encoder.mlmodelc");
    testing::writeCanaryDecoder(staging_.path() / "Decoder.mlmodelc", {{13, 100}});
    publish(Repo::canary1bV2, staging_.path());
  }
};

TEST_F(CanaryHubTest, DownloadSkipsACompleteFolderAndRefetchesAHalfDownloadedOne) {
  const fs::path directory = CanaryModels::defaultDirectory();
  EXPECT_EQ(directory, root_.path() / "Sonveil" / "Models" / "canary-1b-v2");
  EXPECT_EQ(CanaryModels::modelsRootDirectory(), root_.path() / "Sonveil" / "Models");

  // Only the fp16 files: an int4 download fetches.
  EXPECT_EQ(CanaryModels::download(CanaryPrecision::fp16), directory);
  EXPECT_FALSE(CanaryModels::modelsExist(directory, CanaryPrecision::int4));
  hub_.clearRequests();
  CanaryModels::download(CanaryPrecision::int4);
  EXPECT_FALSE(hub_.requests().empty());
  EXPECT_TRUE(CanaryModels::modelsExist(directory, CanaryPrecision::int4));

  hub_.clearRequests();
  CanaryModels::download(CanaryPrecision::int4);
  EXPECT_TRUE(hub_.requests().empty());

  // A bundle still holding a partial file is fetched again rather than failing every load.
  const fs::path weights = directory / "DecoderInt4.mlmodelc" / "weights" / "weight.bin";
  fs::rename(weights, fs::path(weights.string() + ".partial"));
  EXPECT_FALSE(CanaryModels::modelsExist(directory, CanaryPrecision::int4));
  CanaryModels::download(CanaryPrecision::int4);
  EXPECT_FALSE(hub_.requests().empty());
  EXPECT_TRUE(CanaryModels::modelsExist(directory, CanaryPrecision::int4));

  const auto recognizer = CanaryManager::load(CanaryPrecision::int4);
  EXPECT_EQ(recognizer->prompt(), (std::vector<int32_t>{16053, 7, 4, 16, 64, 64, 5, 9, 11, 13}));
  EXPECT_EQ(recognizer->transcribe(std::vector<float>(1600, 0.0f)), "hi");
}

}  // namespace canary_models_test
}  // namespace
}  // namespace sonveil
