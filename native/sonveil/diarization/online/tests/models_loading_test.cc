#include <gtest/gtest.h>

#include <stdlib.h>


#include "diarizer_fixture.h"
#include "online_test_support.h"
#include "sonveil/diarization/online/camp_plus_embedder.h"
#include "sonveil/diarization/online/diarizer_models.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace models_loading_test {

using testing::TempDir;

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedEnv() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// A fake hub serving the repositories, with the data directory and registry pointed at it.
struct HubFixture {
  HubFixture() : xdg("XDG_DATA_HOME", data.path().string()) {}

  void publish(Repo repo, const std::filesystem::path& bundle) {
    const std::string repository = std::string(Repo::organization) + "/" + repo.remotePath().substr(repo.remotePath().find('/') + 1);
    testing::publishModelFolder(hub, repository, bundle, bundle.filename().string(), repo.revision());
  }

  TempDir data;
  ScopedEnv xdg;
  testing::FakeHub hub;
  testing::RegistryOnHub registry{hub};
};

TEST(DiarizerModels, ConfigurationDefaults) {
  const DiarizerConfig config;
  EXPECT_EQ(config, DiarizerConfig::defaultConfig());
  EXPECT_EQ(config.clusteringThreshold, 0.7f);
  EXPECT_EQ(config.minSpeechDuration, 1.0f);
  EXPECT_EQ(config.minEmbeddingUpdateDuration, 2.0f);
  EXPECT_EQ(config.minSilenceGap, 0.5f);
  EXPECT_EQ(config.numClusters, -1);
  EXPECT_EQ(config.minActiveFramesCount, 10.0f);
  EXPECT_FALSE(config.debugMode);
  EXPECT_EQ(config.chunkDuration, 10.0f);
  EXPECT_EQ(config.chunkOverlap, 0.0f);

  for (const auto& [value, units] : std::vector<std::pair<std::optional<std::string>, coreml::MLComputeUnits>>{
           {std::nullopt, coreml::MLComputeUnits::all},
           {"", coreml::MLComputeUnits::cpuAndNeuralEngine},
           {"false", coreml::MLComputeUnits::cpuAndNeuralEngine}}) {
    ScopedEnv ci("CI", value);
    const auto configuration = DiarizerModels::defaultConfiguration();
    EXPECT_EQ(configuration.computeUnits, units);
    EXPECT_TRUE(configuration.allowLowPrecisionAccumulationOnGPU);
  }
}

TEST(DiarizerModels, DownloadsIntoTheParentsRepositoryFolder) {
  HubFixture fixture;
  fixture.publish(Repo::diarizer, testing::ToneModels::shared().segmentation);
  fixture.publish(Repo::diarizer, testing::ToneModels::shared().embedding);
  EXPECT_EQ(DiarizerModels::defaultModelsDirectory(), fixture.data / "Sonveil/Models/speaker-diarization");

  // A caller folder named otherwise is not filled itself: its parent's repository folder is.
  TempDir base;
  std::vector<double> fractions;
  coreml::MLModelConfiguration gpu;
  gpu.computeUnits = coreml::MLComputeUnits::cpuAndGPU;
  const DiarizerModels models =
      DiarizerModels::download(base / "mine", gpu, [&](const DownloadProgress& p) { fractions.push_back(p.fractionCompleted); });
  EXPECT_TRUE(std::filesystem::exists(base / "speaker-diarization/pyannote_segmentation.mlmodelc"));
  EXPECT_FALSE(std::filesystem::exists(base / "mine"));
  EXPECT_EQ(models.segmentationModel->configuration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
  EXPECT_GE(models.compilationDuration, 0);
  EXPECT_FALSE(fractions.empty());

  // Cached: no transfer.
  fixture.hub.clearRequests();
  const DiarizerModels again = DiarizerModels::downloadIfNeeded(base / "mine");
  EXPECT_TRUE(again.embeddingModel);
  for (const auto& request : fixture.hub.requests()) EXPECT_EQ(request.path.find("/resolve/"), std::string::npos);

  const DiarizerModels byDefault = DiarizerModels::load(std::nullopt, std::nullopt, nullptr);
  EXPECT_TRUE(std::filesystem::exists(DiarizerModels::defaultModelsDirectory() / "wespeaker_v2.mlmodelc"));
}

TEST(CampPlus, EmbeddingArithmetic) {
  TempDir dir;
  testing::writeCampPlusModels(dir.path());
  CampPlusEmbedder embedder(CampPlusModels::load(dir.path()));
  // Input 0.5 reaches the preprocessor as 16384: the embedding is (16384, 1, 0, …) normalized.
  const std::vector<float> embedding = embedder.embed(std::vector<float>(1600, 0.5f));
  ASSERT_EQ(embedding.size(), 192u);
  EXPECT_NEAR(embedding[1] / embedding[0], 1.0 / 16384.0, 1e-9);
  EXPECT_NEAR(CampPlusEmbedder::cosine(embedding, embedding), 1.0, 1e-6);

  TempDir zero;
  testing::writeCampPlusModels(zero.path(), /*zeroOutput=*/true);
  CampPlusEmbedder silent(CampPlusModels::load(zero.path()));
  EXPECT_EQ(silent.embed(std::vector<float>(1600, 0.5f)), std::vector<float>(192, 0.0f));

  const std::vector<float> a(192, 0.5f), b(100, 2.0f);
  EXPECT_FLOAT_EQ(CampPlusEmbedder::cosine(a, b), 100.0f);
  EXPECT_EQ(CampPlusEmbedder::cosine(a, {}), 0.0f);
}

TEST(CampPlus, MissingModelsAndPackages) {
  TempDir dir;
  testing::writeCampPlusModels(dir.path());
  std::filesystem::rename(dir / "CamPlusPreprocessor.mlmodelc", dir / "CamPlusPreprocessor.mlpackage");
  EXPECT_FALSE(CampPlusModels::modelsExist(dir.path()));
  // Packages are compiled by the runtime, which reports it cannot do so here.
  EXPECT_THROW(CampPlusModels::load(dir.path()), coreml::MLModelError);
  std::filesystem::remove_all(dir / "CamPlusPreprocessor.mlpackage");
  try {
    CampPlusModels::load(dir.path());
    ADD_FAILURE() << "loaded without a preprocessor";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.description(), "ASR processing failed: CAM++ model not found: CamPlusPreprocessor");
  }
}

TEST(CampPlus, DownloadsAgainWhatIsHalfThere) {
  HubFixture fixture;
  TempDir built;
  testing::writeCampPlusModels(built.path());
  fixture.publish(Repo::campPlus, built / "CamPlusPreprocessor.mlmodelc");
  fixture.publish(Repo::campPlus, built / "CamPlusPlus.mlmodelc");

  const std::filesystem::path folder = CampPlusModels::defaultFolder();
  EXPECT_EQ(CampPlusModels::download(), folder);
  EXPECT_TRUE(CampPlusModels::modelsExist(folder));
  CampPlusEmbedder embedder(CampPlusModels::load(folder));
  EXPECT_EQ(embedder.embed(std::vector<float>(160, 0.25f)).size(), 192u);

  // An interrupted transfer leaves the bundle holding a partial file: incomplete, fetched again.
  const auto weights = folder / "CamPlusPlus.mlmodelc" / "weights" / "weight.bin";
  std::filesystem::rename(weights, weights.string() + ".partial");
  std::filesystem::resize_file(weights.string() + ".partial", 16);
  EXPECT_FALSE(CampPlusModels::modelsExist(folder));
  fixture.hub.clearRequests();
  CampPlusModels::download();
  EXPECT_FALSE(fixture.hub.requests().empty());
  EXPECT_TRUE(CampPlusModels::modelsExist(folder));

  // Complete: no request at all.
  fixture.hub.clearRequests();
  EXPECT_TRUE(CampPlusEmbedder::load());
  EXPECT_TRUE(fixture.hub.requests().empty());
}

}  // namespace models_loading_test
}  // namespace
}  // namespace sonveil
