#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_manager.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_models.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_nano_models_test {

namespace fs = std::filesystem;
namespace Names = ModelNames::ChatterboxNano;
using Capacity = ChatterboxNanoOutputCapacity;
const std::string kRepo = "Kestrix/chatterbox-nano-coreml";

// A complete repository (both capacities) scripted to speak two tokens for "a", written once
// and published to a fresh hub per test.
class ChatterboxNanoLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new testing::ScratchDir();
    testing::TransformerScript script;
    script.tokens = testing::tokenScript(testing::TransformerContract::nano(), 37, {10, 11, 6562});
    testing::writeNanoRepo(source_->path(), script);
  }
  static void TearDownTestSuite() { delete source_; }

  void SetUp() override {
    testing::publishFolder(hub_, kRepo, source_->path());
    ModelRegistry::setBaseURL(hub_.baseURL());
  }
  void TearDown() override { HFClient::setOfflineMode(false); }

  // <root>/chatterbox-nano as a copy of the repository without `leaveOut`.
  fs::path copyRepo(const fs::path& root, const std::vector<std::string>& leaveOut = {}) {
    const fs::path repoDir = root / "chatterbox-nano";
    fs::create_directories(root);
    fs::copy(source_->path(), repoDir, fs::copy_options::recursive);
    for (const auto& path : leaveOut) fs::remove_all(repoDir / path);
    return repoDir;
  }
  size_t fetches(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : hub_.requests()) n += r.path.find(path) != std::string::npos;
    return n;
  }

  static testing::ScratchDir* source_;
  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir root_;
};

testing::ScratchDir* ChatterboxNanoLoad::source_ = nullptr;

TEST_F(ChatterboxNanoLoad, ExtendedRequestFetchesOnlyTheLongerModels) {
  const fs::path repoDir =
      copyRepo(root_.path(), {std::string(Names::flowFileExtended), std::string(Names::vocoderFileExtended)});
  // The standard flow and vocoder are never opened: broken copies would fail the load.
  testing::writeBinary(repoDir / Names::flowFile / "model.mil", "broken");
  testing::writeBinary(repoDir / Names::vocoderFile / "model.mil", "broken");
  const auto models = ChatterboxNanoModels::load(root_.path(), Capacity::extended);
  EXPECT_EQ(models.capacity, Capacity::extended);
  EXPECT_GT(fetches(std::string(Names::flowFileExtended)), 0u);
  EXPECT_GT(fetches(std::string(Names::vocoderFileExtended)), 0u);
  EXPECT_EQ(fetches(std::string(Names::flowFile) + "/"), 0u);
  EXPECT_EQ(fetches(std::string(Names::vocoderFile) + "/"), 0u);
  EXPECT_EQ(fetches("tables/"), 0u);
  ASSERT_FALSE(models.flow->modelDescription().inputs.empty());
  EXPECT_EQ(env_.logged(platform::LogType::info, "ChatterboxNanoModels").front(),
            "Downloading Chatterbox Nano CoreML assets from HuggingFace\u2026");
}

TEST_F(ChatterboxNanoLoad, MissingAuxFileIsFetchedAlone) {
  copyRepo(root_.path(), {std::string(Names::mergesFile)});
  const auto models = ChatterboxNanoModels::load(root_.path(), Capacity::standard);
  for (const auto& path : Names::auxFiles()) {
    EXPECT_EQ(hub_.requestsTo(testing::FakeHub::resolvePath(kRepo, "main", path)).size(),
              path == Names::mergesFile ? 1u : 0u)
        << path;
  }
  EXPECT_EQ(models.tables->textEmb.rows, 50276);
  EXPECT_EQ(models.tokenizer->encode("a"), (std::vector<int64_t>{65}));
}

TEST_F(ChatterboxNanoLoad, BadVoiceFailsAgainAfterTheRefetch) {
  const std::string badVoice = testing::voiceBytes({.width = 768, .promptFeatCols = 81});
  hub_.addFile(kRepo, "main", std::string(Names::defaultVoiceFile), badVoice);
  const fs::path repoDir = copyRepo(root_.path());
  testing::writeBinary(repoDir / Names::defaultVoiceFile, badVoice);
  try {
    ChatterboxNanoModels::load(root_.path(), Capacity::standard);
    ADD_FAILURE() << "loaded";
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.description(), "Chatterbox asset is malformed: voice dimensions mismatch");
  }
  EXPECT_EQ(env_.warnings("ChatterboxNanoModels"),
            (std::vector<std::string>{"Aux assets failed to load (malformedAsset(\"voice dimensions mismatch\")); "
                                      "re-fetching"}));
  for (const auto& path : Names::auxFiles()) {
    EXPECT_EQ(hub_.requestsTo(testing::FakeHub::resolvePath(kRepo, "main", path)).size(), 1u) << path;
  }
}

TEST_F(ChatterboxNanoLoad, ManagerLoadsOnceFromTheDefaultRoot) {
  const char* home = getenv("HOME");
  const std::string oldHome = home ? home : "";
  setenv("HOME", root_.path().c_str(), 1);
  const fs::path repoDir = copyRepo(root_.path() / ".cache/sonveil/Models");

  ChatterboxNanoManager manager;
  const auto audio = manager.synthesize("a", 0.8f, 1000, 0.95f, 1.2f, 5);
  EXPECT_EQ(audio.sampleRate, 24000);
  EXPECT_EQ(audio.samples.size(), 10u * 480u);  // two tokens and three silence tokens
  try {
    manager.synthesize(std::string(600, 'a'));
    ADD_FAILURE() << "accepted";
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.errorCase(), ChatterboxError::Case::textTooLong);
  }
  bool called = false;
  manager.initialize([&](const DownloadProgress&) { called = true; });
  setenv("HOME", oldHome.c_str(), 1);

  EXPECT_FALSE(called);
  EXPECT_TRUE(manager.models());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(env_.logged(platform::LogType::info, "ChatterboxNanoModels"),
            (std::vector<std::string>{"Chatterbox Nano assets found in cache at " + repoDir.string()}));
  const auto lines = env_.logged(platform::LogType::info, "ChatterboxNanoManager");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Chatterbox Nano models ready (standard capacity)");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Synthesized 0\.20s \(5 tokens\): prefill \d+ms, )"
                                                    R"(decode \d+\.\dms/token, flow \d+ms, vocoder \d+ms)")))
      << lines[1];
}

}  // namespace chatterbox_nano_models_test
}  // namespace
}  // namespace sonveil
