#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_models.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_models_test {

namespace fs = std::filesystem;
namespace Names = ModelNames::Chatterbox;
const std::string kRepo = "Kestrix/chatterbox-multilingual-coreml";

// A complete repository folder, written once and published to a fresh hub per test.
class ChatterboxModelsLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new testing::ScratchDir();
    testing::writeMultilingualRepo(source_->path(), {});
  }
  static void TearDownTestSuite() { delete source_; }

  void SetUp() override {
    testing::publishFolder(hub_, kRepo, source_->path());
    ModelRegistry::setBaseURL(hub_.baseURL());
    repoDir_ = root_.path() / "chatterbox-multilingual";
  }
  void TearDown() override { HFClient::setOfflineMode(false); }

  // The local folder as a full copy of the repository, minus `leaveOut`.
  void copyRepo(const std::string& leaveOut = "") {
    fs::copy(source_->path(), repoDir_, fs::copy_options::recursive);
    if (!leaveOut.empty()) fs::remove(repoDir_ / leaveOut);
  }
  size_t fetches(const std::string& path) const {
    return hub_.requestsTo(testing::FakeHub::resolvePath(kRepo, "main", path)).size();
  }
  std::vector<std::string> info() const { return env_.logged(platform::LogType::info, "ChatterboxModels"); }

  static testing::ScratchDir* source_;
  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir root_;
  fs::path repoDir_;
};

testing::ScratchDir* ChatterboxModelsLoad::source_ = nullptr;

TEST_F(ChatterboxModelsLoad, CompleteCacheNeedsNoNetwork) {
  copyRepo();
  const ChatterboxModels models = ChatterboxModels::load(root_.path());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(info(), (std::vector<std::string>{"Chatterbox assets found in cache at " + repoDir_.string()}));
  EXPECT_EQ(models.repoDir, repoDir_);
  EXPECT_EQ(models.tables->textEmb.rows, 2454);
  EXPECT_EQ(models.voice->condEmb.rows, 34);
  EXPECT_EQ(models.prefill->configuration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(models.vocoder->configuration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
  EXPECT_FALSE(models.tokenizer->encode("a", "en").empty());
}

TEST_F(ChatterboxModelsLoad, MissingFilesTriggerTheDownloadThenSingleFetches) {
  copyRepo(std::string(Names::tokenizerFile));
  const ChatterboxModels models = ChatterboxModels::load(root_.path());
  EXPECT_EQ(fetches(std::string(Names::tokenizerFile)), 1u);
  EXPECT_EQ(fetches(std::string(Names::tablesFile)), 0u);
  ASSERT_FALSE(info().empty());
  EXPECT_EQ(info().front(), "Downloading Chatterbox Multilingual CoreML assets from HuggingFace\u2026");
  EXPECT_TRUE(fs::exists(repoDir_ / Names::tokenizerFile));

  // A half-downloaded bundle also counts as missing.
  testing::ScratchDir other;
  fs::copy(source_->path(), other.path() / "chatterbox-multilingual", fs::copy_options::recursive);
  fs::remove(other.path() / "chatterbox-multilingual" / Names::decodeFile / "coremldata.bin");
  ChatterboxModels::load(other.path());
  EXPECT_TRUE(fs::exists(other.path() / "chatterbox-multilingual" / Names::decodeFile / "coremldata.bin"));
}

TEST_F(ChatterboxModelsLoad, BrokenAuxFilesAreFetchedAgainOnce) {
  copyRepo();
  testing::writeBinary(repoDir_ / Names::tablesFile, std::string(7, '\0'));
  const ChatterboxModels models = ChatterboxModels::load(root_.path());
  EXPECT_EQ(models.tables->speechEmb.rows, 8194);
  EXPECT_EQ(env_.warnings("ChatterboxModels"),
            (std::vector<std::string>{
                "Aux assets failed to load (malformedAsset(\"tables.safetensors: truncated header\")); re-fetching"}));
  for (const auto& path : Names::auxFiles()) EXPECT_EQ(fetches(path), 1u) << path;
}

TEST_F(ChatterboxModelsLoad, OfflineKeepsTheFirstErrorAndTheFiles) {
  copyRepo();
  testing::writeBinary(repoDir_ / Names::tablesFile, std::string(7, '\0'));
  HFClient::setOfflineMode(true);
  try {
    ChatterboxModels::load(root_.path());
    ADD_FAILURE() << "loaded";
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.message(), "tables.safetensors: truncated header");
  }
  EXPECT_EQ(fs::file_size(repoDir_ / Names::tablesFile), 7u);
  EXPECT_TRUE(fs::exists(repoDir_ / Names::tokenizerFile));
  EXPECT_TRUE(hub_.requests().empty());

  // An incomplete folder cannot be completed offline.
  fs::remove(repoDir_ / Names::defaultVoiceFile);
  EXPECT_ANY_THROW(ChatterboxModels::load(root_.path()));
  EXPECT_TRUE(hub_.requests().empty());
}

}  // namespace chatterbox_models_test
}  // namespace
}  // namespace sonveil
