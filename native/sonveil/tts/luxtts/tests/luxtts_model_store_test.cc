#include "sonveil/tts/luxtts/luxtts_model_store.h"

#include <gtest/gtest.h>

#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/luxtts/luxtts_manager.h"
#include "sonveil/tts/luxtts/luxtts_tokenizer.h"
#include "luxtts_engine_support.h"

namespace sonveil {
namespace {
namespace luxtts_model_store_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;

const char* kNotInitialized = "LuxTTS is not initialized. Call initialize() first.";

// The "gpu" and "ane" variants built once, published on a fake hub per test.
class LuxTtsModelStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built_ = new testing::ScratchDir();
    testing::writeLuxTtsRepo(built_->path(), "gpu");
    testing::writeLuxTtsRepo(built_->path(), "ane");
  }
  static void TearDownTestSuite() { delete built_; }

  void SetUp() override { testing::publishModelFolder(hub_, "Kestrix/luxtts-coreml", built_->path(), ""); }

  fs::path folder() const { return root_.path() / "luxtts"; }
  void copyCache() const { fs::copy(built_->path(), folder(), fs::copy_options::recursive); }
  std::vector<std::string> info(const std::string& category) const {
    return env_.logged(platform::LogType::info, category);
  }

  static testing::ScratchDir* built_;
  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  testing::ScratchDir root_;
};

testing::ScratchDir* LuxTtsModelStoreTest::built_ = nullptr;

TEST_F(LuxTtsModelStoreTest, CompleteCacheLoadsWithoutNetworkAndVocodersComeOnDemand) {
  copyCache();
  LuxTtsModelStore store(root_.path(), "gpu");
  EXPECT_EQ(testing::luxFailure([&] { store.textEncoder(); }), kNotInitialized);
  EXPECT_EQ(testing::luxFailure([&] { store.vocoder(282); }), kNotInitialized);
  store.loadIfNeeded();
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(info("LuxTtsResourceDownloader"),
            (std::vector<std::string>{"LuxTTS assets found in cache at " + folder().string()}));
  const auto lines = info("LuxTtsModelStore");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Loading LuxTTS CoreML models (gpu/) from " + folder().string() + "\u2026");
  EXPECT_EQ(lines[1], "Loaded gpu/TextEncoder.mlmodelc");
  EXPECT_EQ(lines[2], "Loaded gpu/FmDecoder.mlmodelc");
  EXPECT_TRUE(lines[3].starts_with("LuxTTS models loaded in ")) << lines[3];
  EXPECT_EQ(store.textEncoder()->configuration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(store.fmDecoder()->configuration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(store.tokenizer()->tokenToId().at(","), testing::kLuxCommaId);

  // Any bucket but 282 takes the large model, kept under the bucket asked for.
  const auto large = store.vocoder(300);
  EXPECT_EQ(info("LuxTtsModelStore").back(), "Loaded vocoder/Vocoder555.mlmodelc");
  EXPECT_EQ(large->modelDescription().inputs.front().shape, (std::vector<int64_t>{1, 100, 555}));
  EXPECT_EQ(large->configuration().computeUnits, MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(store.vocoder(300), large);
  EXPECT_EQ(store.vocoder(282)->modelDescription().inputs.front().shape, (std::vector<int64_t>{1, 100, 282}));
  EXPECT_EQ(info("LuxTtsModelStore").size(), 6u);

  store.unload();
  EXPECT_EQ(testing::luxFailure([&] { store.fmDecoder(); }), kNotInitialized);
  EXPECT_EQ(testing::luxFailure([&] { store.tokenizer(); }), kNotInitialized);
  EXPECT_NE(store.vocoder(555), nullptr);  // the folder is kept
  store.loadIfNeeded();
  EXPECT_NE(store.textEncoder(), nullptr);
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(LuxTtsModelStoreTest, ComputeUnitsFollowTheVariantAndTheOverride) {
  copyCache();
  fs::copy(built_->path() / "ane", folder() / "ANE", fs::copy_options::recursive);
  struct Case {
    std::string variant;
    std::optional<MLComputeUnits> override;
    MLComputeUnits encoders;
    MLComputeUnits vocoders;
  };
  for (const Case& c : std::vector<Case>{
           {"ane", std::nullopt, MLComputeUnits::cpuAndNeuralEngine, MLComputeUnits::cpuAndGPU},
           {"ANE", std::nullopt, MLComputeUnits::cpuAndGPU, MLComputeUnits::cpuAndGPU},  // its own folder
           {"gpu", MLComputeUnits::cpuOnly, MLComputeUnits::cpuOnly, MLComputeUnits::cpuOnly},
           {"ane", MLComputeUnits::all, MLComputeUnits::all, MLComputeUnits::all},
       }) {
    LuxTtsModelStore store(root_.path(), c.variant, c.override);
    store.loadIfNeeded();
    EXPECT_EQ(store.textEncoder()->configuration().computeUnits, c.encoders) << c.variant;
    EXPECT_EQ(store.fmDecoder()->configuration().computeUnits, c.encoders) << c.variant;
    EXPECT_EQ(store.vocoder(282)->configuration().computeUnits, c.vocoders) << c.variant;
  }
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(LuxTtsModelStoreTest, MissingOrHalfDownloadedFileFetchesTheVariant) {
  copyCache();
  fs::remove(folder() / "vocoder/Vocoder282.mlmodelc/coremldata.bin");
  LuxTtsModelStore store(root_.path(), "gpu");
  store.loadIfNeeded();
  EXPECT_FALSE(hub_.requests().empty());
  EXPECT_EQ(info("LuxTtsResourceDownloader"),
            (std::vector<std::string>{"Downloading LuxTTS CoreML assets (gpu/) from HuggingFace\u2026"}));
  EXPECT_TRUE(fs::exists(folder() / "vocoder/Vocoder282.mlmodelc/coremldata.bin"));
  EXPECT_NE(store.vocoder(282), nullptr);

  // An empty cache gets the whole variant.
  testing::ScratchDir other;
  bool progressed = false;
  LuxTtsModelStore fresh(other.path(), "ane");
  fresh.loadIfNeeded([&](const DownloadProgress&) { progressed = true; });
  EXPECT_TRUE(progressed);
  EXPECT_TRUE(fs::exists(other.path() / "luxtts/ane/FmDecoder.mlmodelc/coremldata.bin"));
  EXPECT_TRUE(fs::exists(other.path() / "luxtts/config.json"));
  EXPECT_FALSE(fs::exists(other.path() / "luxtts/gpu"));
}

TEST_F(LuxTtsModelStoreTest, Failures) {
  // A damaged bundle of a complete cache is loaded without the network and reported.
  copyCache();
  testing::writeFile(folder() / "gpu/FmDecoder.mlmodelc/model.mil", "not a program");
  LuxTtsModelStore damaged(root_.path(), "gpu");
  const std::string corrupted = testing::luxFailure([&] { damaged.loadIfNeeded(); });
  EXPECT_TRUE(corrupted.starts_with("LuxTTS model gpu/FmDecoder.mlmodelc failed to load: ")) << corrupted;
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_NE(damaged.textEncoder(), nullptr);  // what loaded first stays

  // A vocoder gone after loading.
  LuxTtsModelStore store(root_.path(), "ane");
  store.loadIfNeeded();
  fs::remove_all(folder() / "vocoder/Vocoder555.mlmodelc");
  EXPECT_EQ(testing::luxFailure([&] { store.vocoder(555); }),
            "LuxTTS model file not found: vocoder/Vocoder555.mlmodelc");

  // The hub fails.
  testing::ScratchDir empty;
  hub_.script(testing::FakeHub::treePath("Kestrix/luxtts-coreml", "main"), testing::Reply::withStatus(500), 100);
  const std::string download = testing::luxFailure([&] { LuxTtsModelStore(empty.path(), "gpu").loadIfNeeded(); });
  EXPECT_TRUE(download.starts_with("LuxTTS model download failed: ")) << download;
}

TEST_F(LuxTtsModelStoreTest, VariantMustBeOnePlainFolderName) {
  for (const std::string variant : {"../x", "..", ".", "", "gpu/../../x", "/tmp"}) {
    LuxTtsModelStore store(root_.path() / "models", variant);
    EXPECT_EQ(testing::luxFailure([&] { store.loadIfNeeded(); }),
              "LuxTTS model file not found: " + variant + "/TextEncoder.mlmodelc")
        << variant;
  }
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_FALSE(fs::exists(root_.path() / "models"));

  // The manager's default variant comes from the environment.
  {
    testing::ScopedEnv env("SONVEIL_LUXTTS_VARIANT", " ANE\n");
    EXPECT_EQ(LuxTtsManager().variant(), "ane");
  }
  {
    testing::ScopedEnv env("SONVEIL_LUXTTS_VARIANT", "cpu");
    EXPECT_EQ(LuxTtsManager().variant(), "gpu");
  }
  testing::ScopedEnv env("SONVEIL_LUXTTS_VARIANT", nullptr);
  EXPECT_EQ(LuxTtsManager().variant(), "gpu");
  EXPECT_EQ(testing::luxFailure([&] { LuxTtsManager(root_.path(), "../x").initialize(); }),
            "LuxTTS model file not found: ../x/TextEncoder.mlmodelc");
}

}  // namespace luxtts_model_store_test
}  // namespace
}  // namespace sonveil
