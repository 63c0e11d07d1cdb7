#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/data_type.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_model_store.h"
#include "sonveil/tts/supertonic3/supertonic3_resource_downloader.h"
#include "sonveil/tts/supertonic3/testing/supertonic3_test_models.h"

namespace sonveil {
namespace {
namespace supertonic3_store_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;
using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;
using Kind = Supertonic3Error::Case;

template <typename Call>
Supertonic3Error errorOf(Call call) {
  return testing::supertonic3ErrorOf(call);
}

class Supertonic3Store : public ::testing::Test {
 protected:
  fs::path repo() const { return root_.path() / "supertonic-3"; }
  void write(const VE& variant, const Supertonic3Config& config = Supertonic3Config::defaults()) {
    testing::writeSupertonic3Repo(repo(), variant, {}, config);
  }
  std::vector<std::string> loadedFiles() const {
    std::vector<std::string> out;
    for (const auto& line : env_.logged(platform::LogType::info, "Supertonic3ModelStore")) {
      if (line.starts_with("Loaded ")) out.push_back(line.substr(7));
    }
    return out;
  }

  testing::HubEnvironment env_;
  testing::ScratchDir root_;
};

TEST_F(Supertonic3Store, BucketsAreChosenAndLoadedOnce) {
  write(VE::defaultVariant());
  Supertonic3ModelStore store(root_.path(), MLComputeUnits::all, VE::defaultVariant());
  EXPECT_EQ(errorOf([&] { store.vectorEstimator(1); }).errorCase(), Kind::notInitialized);
  store.loadIfNeeded();
  EXPECT_EQ(loadedFiles(), (std::vector<std::string>{"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc",
                                                     "Vocoder.mlmodelc"}));
  for (const auto& [length, bucket] : std::vector<std::pair<int64_t, int64_t>>{
           {1, 128}, {128, 128}, {129, 256}, {256, 256}, {257, 512}, {512, 512}}) {
    EXPECT_EQ(store.vectorEstimator(length).paddedLength, bucket) << length;
  }
  EXPECT_EQ(store.vectorEstimator(512).model->configuration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(errorOf([&] { store.vectorEstimator(513); }).description(),
            "Supertonic3 vector_estimator inference failed: latent length 513 exceeds largest ANE bucket 512; use a "
            "dynamic VectorEstimator");

  // A loaded bucket no longer needs its files.
  const auto first = store.vectorEstimator(200).model;
  fs::remove_all(repo() / "VectorEstimatorVariants");
  EXPECT_EQ(store.vectorEstimator(256).model, first);
  const auto loaded = loadedFiles();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "VectorEstimatorVariants/VectorEstimator_L256_int4.mlmodelc"), 1);

  // After unload a bucket must come from disk again.
  store.unload();
  EXPECT_EQ(errorOf([&] { store.textEncoder(); }).errorCase(), Kind::notInitialized);
  EXPECT_EQ(errorOf([&] { store.vectorEstimator(10); }).description(),
            "Supertonic3 model file not found: VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc");
}

TEST_F(Supertonic3Store, ComputeUnitsPerModel) {
  const std::vector<std::tuple<VE, MLComputeUnits, MLComputeUnits>> cases{
      {VE::defaultVariant(), MLComputeUnits::cpuOnly, MLComputeUnits::cpuOnly},
      {VE::defaultVariant(), MLComputeUnits::cpuAndGPU, MLComputeUnits::cpuAndNeuralEngine},
      {VE::dynamic(Q::int8), MLComputeUnits::all, MLComputeUnits::cpuAndGPU},
      {VE::dynamic(Q::int8), MLComputeUnits::cpuOnly, MLComputeUnits::cpuOnly},
      {VE::dynamic(Q::int8), MLComputeUnits::cpuAndNeuralEngine, MLComputeUnits::cpuAndGPU},
      {VE::fp16Dynamic(), MLComputeUnits::cpuAndNeuralEngine, MLComputeUnits::cpuAndNeuralEngine},
  };
  for (const auto& [variant, requested, expected] : cases) {
    EXPECT_EQ(Supertonic3ModelStore::vectorEstimatorUnits(variant, requested), expected);
  }
  write(VE::dynamic(Q::int8));
  Supertonic3ModelStore store(root_.path(), MLComputeUnits::all, VE::dynamic(Q::int8));
  store.loadIfNeeded();
  EXPECT_EQ(store.textEncoder()->configuration().computeUnits, MLComputeUnits::all);
  EXPECT_EQ(store.vocoder()->configuration().computeUnits, MLComputeUnits::all);
  const auto choice = store.vectorEstimator(700);
  EXPECT_EQ(choice.paddedLength, 700);
  EXPECT_EQ(choice.model->configuration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(loadedFiles().back(), "VectorEstimatorVariants/VectorEstimator_int8.mlmodelc");
}

TEST_F(Supertonic3Store, ConfigurationSurvivesUnloadAndBadFiles) {
  Supertonic3Config custom;
  custom.ae.sampleRate = 24000;
  write(VE::fp16Dynamic(), custom);
  Supertonic3ModelStore store(root_.path(), MLComputeUnits::cpuOnly, VE::fp16Dynamic());
  EXPECT_EQ(store.config(), Supertonic3Config::defaults());
  EXPECT_EQ(errorOf([&] { store.repoDir(); }).errorCase(), Kind::notInitialized);
  store.loadIfNeeded();
  EXPECT_EQ(store.config().ae.sampleRate, 24000);
  EXPECT_EQ(store.unicodeIndexerURL(), repo() / "unicode_indexer.json");
  EXPECT_EQ(store.vectorEstimator(3).model->configuration().computeUnits, MLComputeUnits::cpuOnly);

  store.unload();
  testing::writeFile(repo() / "tts.json", R"({"ae": {"sample_rate": 16000}})");
  store.loadIfNeeded();
  EXPECT_EQ(store.config().ae.sampleRate, 24000);
  EXPECT_NO_THROW(store.textEncoder());
  const auto warnings = env_.warnings("Supertonic3ModelStore");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Failed to decode tts.json ([json.exception.out_of_range.403]")) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("); using compile-time defaults")) << warnings[0];

  // A fresh store with the broken file keeps the defaults.
  Supertonic3ModelStore fresh(root_.path(), MLComputeUnits::cpuOnly, VE::fp16Dynamic());
  fresh.loadIfNeeded();
  EXPECT_EQ(fresh.config(), Supertonic3Config::defaults());
}

TEST_F(Supertonic3Store, ModelThatDoesNotLoadIsCorrupted) {
  write(VE::fp16Dynamic());
  testing::writeFile(repo() / "Vocoder.mlmodelc/model.mil", "not a program");
  Supertonic3ModelStore store(root_.path(), MLComputeUnits::all, VE::fp16Dynamic());
  const auto e = errorOf([&] { store.loadIfNeeded(); });
  EXPECT_EQ(e.errorCase(), Kind::corruptedModel);
  EXPECT_EQ(e.subject(), "Vocoder.mlmodelc");
  EXPECT_TRUE(e.description().starts_with("Supertonic3 model appears corrupted: Vocoder.mlmodelc (")) << e.description();
  EXPECT_NO_THROW(store.textEncoder());  // loaded before the failure
}

TEST(Supertonic3MultiArray, MakeAndExtract) {
  using M = Supertonic3MultiArray;
  const auto ints = M::makeInt32({1, 2, 3}, {1, 3});
  EXPECT_EQ(ints->shape(), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(denseFloats(*ints), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(errorOf([] { M::makeFloat32({1, 2, 3, 4, 5}, {2, 3}); }).description(),
            "Supertonic3 makeFloat32 tensor shape mismatch: expected 6 (shape [2, 3]), got 5");
  EXPECT_EQ(errorOf([] { M::makeInt32({1, 2}, {}); }).description(),
            "Supertonic3 makeInt32 tensor shape mismatch: expected 1 (shape []), got 2");
  EXPECT_EQ(errorOf([] { M::makeFloat32({}, {-1, -2}); }).errorCase(), Kind::invalidTensorShape);
  EXPECT_EQ(M::makeFloat32({7}, {})->count(), 1);

  auto half = coreml::MLMultiArray::make({2}, coreml::DataType::Float16);
  half->setValue(0, 0.5);
  half->setValue(1, -2.0);
  EXPECT_EQ(denseFloats(*half), (std::vector<float>{0.5f, -2.0f}));
  EXPECT_EQ(M::extractFloats(*half), (std::vector<float>{0.5f, -2.0f}));
  auto wide = coreml::MLMultiArray::make({2}, coreml::DataType::Float64);
  wide->setValue(1, 1e300);
  EXPECT_EQ(denseFloats(*wide)[1], std::numeric_limits<float>::infinity());
  // A broadcast view holds fewer stored values than elements: read element by element.
  float one = 3.0f;
  auto broadcast = coreml::MLMultiArray::wrap(&one, {4}, coreml::DataType::Float32, {0});
  EXPECT_EQ(denseFloats(*broadcast), (std::vector<float>{3, 3, 3, 3}));
}

class Supertonic3Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeSupertonic3Repo(published_.path(), VE::defaultVariant());
    ModelRegistry::setBaseURL(hub_.baseURL());
  }
  fs::path folder() const { return root_.path() / "supertonic-3"; }
  size_t requestsFor(const std::string& path) const {
    return hub_.requestsTo(testing::FakeHub::resolvePath(Repo(Repo::supertonic3).remotePath(), "main", path)).size();
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir published_;
  testing::ScratchDir root_;
};

TEST_F(Supertonic3Downloads, CompleteFolderNeedsNoRequest) {
  testing::publishSupertonic3Repo(hub_, published_.path());
  fs::copy(published_.path(), folder(), fs::copy_options::recursive);
  EXPECT_EQ(Supertonic3ResourceDownloader::ensureModels(root_.path(), "ane-int4"), folder());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(env_.logged(platform::LogType::info, "Supertonic3ResourceDownloader"),
            (std::vector<std::string>{"Supertonic-3 assets found in cache at " + folder().string()}));

  // A half-downloaded bundle is fetched again; other variants' files are not required.
  fs::remove(folder() / "Vocoder.mlmodelc/coremldata.bin");
  Supertonic3ResourceDownloader::ensureModels(root_.path(), "ane-int4");
  EXPECT_EQ(requestsFor("Vocoder.mlmodelc/coremldata.bin"), 1u);
  EXPECT_TRUE(fs::exists(folder() / "Vocoder.mlmodelc/coremldata.bin"));
}

TEST_F(Supertonic3Downloads, VariantFilesAndFailures) {
  auto e = errorOf([&] { Supertonic3ResourceDownloader::ensureModels(root_.path(), "ane-int4"); });
  EXPECT_EQ(e.errorCase(), Kind::downloadFailed);
  EXPECT_TRUE(e.description().starts_with("Supertonic3 download failed: ")) << e.description();

  testing::publishSupertonic3Repo(hub_, published_.path());
  Supertonic3ResourceDownloader::ensureModels(root_.path(), "ane-int4");
  for (int bucket : {128, 256, 512}) {
    EXPECT_TRUE(fs::exists(folder() / ("VectorEstimatorVariants/VectorEstimator_L" + std::to_string(bucket) +
                                       "_int4.mlmodelc/coremldata.bin")));
  }
  Supertonic3ModelStore store(root_.path(), MLComputeUnits::all, VE::defaultVariant());
  hub_.clearRequests();
  store.loadIfNeeded();
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(Supertonic3Downloads, VoiceStylesOneAtATime) {
  testing::publishSupertonic3Repo(hub_, published_.path());
  const auto style = Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::f1, root_.path());
  EXPECT_EQ(style.name, "F1");
  EXPECT_EQ(style.ttlValues.size(), 12800u);
  EXPECT_EQ(requestsFor("voice_styles/F1.json"), 1u);
  EXPECT_EQ(requestsFor("voice_styles/M1.json"), 0u);
  EXPECT_FALSE(fs::exists(folder() / "voice_styles/M1.json"));

  hub_.clearRequests();
  EXPECT_EQ(Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::f1, root_.path()),
            folder() / "voice_styles/F1.json");
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(env_.logged(platform::LogType::info, "Supertonic3ResourceDownloader").back(),
            "Supertonic-3 voice F1 found in cache");

  EXPECT_EQ(errorOf([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::f2, root_.path()); })
                .description(),
            "Supertonic3 download failed: voice F2 missing after download");
}

TEST_F(Supertonic3Downloads, VoiceDownloadFailureNamesTheVoice) {
  const auto e =
      errorOf([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::m3, root_.path()); });
  EXPECT_TRUE(e.description().starts_with("Supertonic3 download failed: voice M3: ")) << e.description();
}

}  // namespace supertonic3_store_test
}  // namespace
}  // namespace sonveil
