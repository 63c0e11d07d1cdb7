#include "sonveil/tts/styletts2/styletts2_model_store.h"

#include <gtest/gtest.h>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"
#include "styletts2_test_support.h"

namespace sonveil {
namespace {
namespace styletts2_model_store_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;

// A fake hub serving every StyleTTS2 bundle, a scratch HOME and a scratch models root.
class StyleTTS2HubTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::publishStyleTTS2Models(hub_); }

  static std::string repoId() { return Repo(Repo::styletts2).remotePath(); }
  fs::path folder() const { return root_.path() / "styletts2"; }
  // Requests for files of `bundle`.
  size_t requestsFor(const std::string& bundle) const {
    size_t n = 0;
    for (const auto& r : hub_.requests()) {
      if (r.path.find("/" + bundle + "/") != std::string::npos) ++n;
    }
    return n;
  }
  size_t logCount(const std::string& category, const std::string& message) const {
    size_t n = 0;
    for (const auto& m : env_.logged(platform::LogType::info, category)) n += m == message;
    return n;
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  testing::ScratchHome home_;
  testing::ScratchDir root_;
};

using StyleTTS2ModelStoreTest = StyleTTS2HubTest;

TEST_F(StyleTTS2ModelStoreTest, LoadsDefaultsFromTheHubAndBucketsOnDemand) {
  StyleTTS2ModelStore store(root_.path(), MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(testing::styleFailure([&] { store.bert(); }),
            "StyleTTS2 manager has not been initialized. Call initialize() first.");
  store.loadIfNeeded();
  EXPECT_EQ(store.repoDir(), folder());
  EXPECT_TRUE(fs::exists(folder() / "decoder_upsample_fp16.mlmodelc/coremldata.bin"));
  EXPECT_FALSE(fs::exists(folder() / "bert_fp16_t64.mlmodelc")) << "buckets come on demand";

  // Right-hand column of the compute-unit table.
  EXPECT_EQ(store.textEncoder()->configuration().computeUnits, MLComputeUnits::cpuOnly);
  EXPECT_EQ(store.bert()->configuration().computeUnits, MLComputeUnits::all);
  EXPECT_EQ(store.refEncoder()->configuration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(store.fusedDiffusionSampler()->configuration().computeUnits, MLComputeUnits::all);
  EXPECT_EQ(store.decoderPre()->configuration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(store.decoderUpsample()->configuration().computeUnits, MLComputeUnits::cpuOnly);

  EXPECT_EQ(store.bert(57), store.bert());
  EXPECT_EQ(store.sampler(57), store.fusedDiffusionSampler());
  auto bucket = store.bert(58);
  EXPECT_EQ(bucket->configuration().computeUnits, MLComputeUnits::all);
  EXPECT_GT(requestsFor("bert_fp16_t64.mlmodelc"), 0u);
  EXPECT_EQ(logCount("StyleTTS2ResourceDownloader", "Fetching StyleTTS2 bucket T=64 (2 bundles)"), 1u);

  // A second request neither downloads nor loads.
  hub_.clearRequests();
  EXPECT_EQ(store.bert(64), bucket);
  store.sampler(60);
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(logCount("StyleTTS2ModelStore", "Loaded bert_fp16_t64.mlmodelc"), 1u);
  EXPECT_EQ(logCount("StyleTTS2ModelStore", "Loaded fused_diffusion_sampler_fp16_t64.mlmodelc"), 1u);

  // After unload the defaults are gone, buckets load again from the kept folder.
  store.unload();
  EXPECT_EQ(testing::styleFailure([&] { store.decoderPre(); }),
            "StyleTTS2 manager has not been initialized. Call initialize() first.");
  EXPECT_NE(store.bert(64), nullptr);
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(logCount("StyleTTS2ModelStore", "Loaded bert_fp16_t64.mlmodelc"), 2u);
  EXPECT_EQ(testing::styleFailure([&] { store.sampler(300); }),
            "No StyleTTS2 token-axis bucket fits 300 tokens (max bucket = 256).");
}

TEST_F(StyleTTS2ModelStoreTest, CpuOnlyPreferenceAndBucketChoice) {
  testing::installStyleTTS2Models(folder());
  StyleTTS2ModelStore store(root_.path(), MLComputeUnits::cpuOnly);
  store.loadIfNeeded();
  EXPECT_TRUE(hub_.requests().empty());
  for (auto model : {store.textEncoder(), store.bert(), store.refEncoder(), store.fusedDiffusionSampler(),
                     store.durationPredictor(), store.fusedF0nHarSource(), store.decoderPre(), store.decoderUpsample(),
                     store.bert(200), store.sampler(100)}) {
    EXPECT_EQ(model->configuration().computeUnits, MLComputeUnits::cpuOnly);
  }
  struct Case {
    int tokens;
    int bucket;
  };
  for (const Case& c : std::vector<Case>{{58, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 256}, {256, 256}}) {
    EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(c.tokens), c.bucket) << c.tokens;
  }
  EXPECT_EQ(testing::styleFailure([] { StyleTTS2ModelStore::resolveBucket(257); }),
            "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");
}

TEST_F(StyleTTS2ModelStoreTest, LoadFailures) {
  testing::installStyleTTS2Models(folder());
  StyleTTS2ModelStore store(root_.path(), MLComputeUnits::all);
  fs::remove_all(folder() / "bert_fp16_t128.mlmodelc");
  fs::remove_all(folder() / "fused_diffusion_sampler_fp16_t128.mlmodelc");
  store.loadIfNeeded();
  // A bucket the hub cannot supply: the download failure, wrapped.
  hub_.script(testing::FakeHub::treePath(repoId(), "main", "iteration_3/compiled"), testing::Reply::withStatus(500),
              100);
  const std::string failure = testing::styleFailure([&] { store.bert(100); });
  EXPECT_EQ(failure.rfind("StyleTTS2 download failed: bucket T=128 \u2014 ", 0), 0u) << failure;

  // A present bundle that does not load.
  testing::writeFile(folder() / "bert_fp16_t256.mlmodelc/model.mil", "not a program");
  EXPECT_EQ(testing::styleFailure([&] { store.bert(200); }).rfind(
                "StyleTTS2 model appears corrupted: bert_fp16_t256.mlmodelc (", 0),
            0u);
}

TEST_F(StyleTTS2ModelStoreTest, HalfDownloadedDefaultBundleIsFetchedAgain) {
  testing::installStyleTTS2Models(folder());
  fs::remove(folder() / "decoder_pre_fp16.mlmodelc/coremldata.bin");
  StyleTTS2ModelStore store(root_.path(), MLComputeUnits::cpuOnly);
  store.loadIfNeeded();
  EXPECT_GT(requestsFor("decoder_pre_fp16.mlmodelc"), 0u);
  EXPECT_NE(store.decoderPre(), nullptr);
}

TEST(StyleTTS2MultiArrayTest, ConversionsAndSizeChecks) {
  auto half = coreml::MLMultiArray::make({2}, coreml::DataType::Float16);
  half->setValue(int64_t{0}, 1.5);
  half->setValue(int64_t{1}, -2.0);
  EXPECT_EQ(denseFloats(*half), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(StyleTTS2MultiArray::extractFloats(*half), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(denseFloats(*StyleTTS2MultiArray::makeInt32({3, -4}, {1, 2})),
            (std::vector<float>{3.0f, -4.0f}));
  auto dbl = coreml::MLMultiArray::make({1}, coreml::DataType::Float64);
  dbl->setValue(int64_t{0}, 0.25);
  EXPECT_EQ(denseFloats(*dbl), (std::vector<float>{0.25f}));
  auto made = StyleTTS2MultiArray::makeFloat32({1, 2, 3, 4, 5, 6}, {1, 2, 3});
  EXPECT_EQ(made->shape(), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(made->value(coreml::MLMultiArray::Shape{0, 1, 0}), 4.0);
  EXPECT_EQ(testing::styleFailure([] { StyleTTS2MultiArray::makeFloat32({1, 2, 3}, {1, 2}); }),
            "StyleTTS2 makeFloat32 tensor shape mismatch: expected 2 (shape [1, 2]), got 3");
}

}  // namespace styletts2_model_store_test
}  // namespace
}  // namespace sonveil
