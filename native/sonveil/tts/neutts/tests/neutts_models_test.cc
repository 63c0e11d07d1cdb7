#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/neutts/neutts_manager.h"
#include "sonveil/tts/neutts/neutts_models.h"
#include "sonveil/tts/neutts/neutts_prompt.h"
#include "sonveil/tts/neutts/testing/neutts_test_models.h"

namespace sonveil {
namespace {
namespace neutts_models_test {

namespace fs = std::filesystem;
const std::string kRepo = "Kestrix/neutts-2e-coreml";

class NeuTtsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const NeuTtsPrompt::SpeakerReference reference{{1, 2, 3}, "Hi."};
    testing::writeNeuTtsRepo(source_.path(), {});
    const NeuTtsBpeTokenizer tokenizer(source_.path() / "tokenizer.json");
    const auto n = static_cast<int64_t>(NeuTtsPrompt::buildIds(tokenizer, "a", reference, "neutral").size());
    std::vector<int32_t> tokens;
    for (int j = 0; j < 50; ++j) tokens.push_back(testing::kNeuTtsSpeech0 + 2);
    tokens.push_back(testing::kNeuTtsEnd);
    const testing::NeuTtsScript script{testing::neuTtsScript(n, tokens)};
    testing::writeNeuTtsPrefill(source_.path() / "LM-Prefill-T768-M2048-fp16.mlmodelc", script);
    testing::writeNeuTtsDecode(source_.path() / "LM-Decode-M2048-fp16-stateful.mlmodelc", script);
    testing::publishModelFolder(hub_, kRepo, source_.path(), "");
    ModelRegistry::setBaseURL(hub_.baseURL());
  }
  fs::path copyRepo(const fs::path& root, const std::string& leaveOut = "") {
    const fs::path repoDir = root / "neutts-2e";
    fs::create_directories(root);
    fs::copy(source_.path(), repoDir, fs::copy_options::recursive);
    if (!leaveOut.empty()) fs::remove_all(repoDir / leaveOut);
    return repoDir;
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir source_;
  testing::ScratchDir root_;
};

TEST_F(NeuTtsLoad, CompleteCacheLoadsWithoutNetwork) {
  const fs::path repoDir = copyRepo(root_.path());
  const auto models = NeuTtsModels::load(root_.path());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(env_.logged(platform::LogType::info, "NeuTtsModels"),
            (std::vector<std::string>{"NeuTTS-2E assets found in cache at " + repoDir.string()}));
  EXPECT_EQ(models.prefill->configuration().computeUnits, coreml::MLComputeUnits::all);
  EXPECT_EQ(models.decode->configuration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
  EXPECT_EQ(models.codec->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(models.tokenizer->addedTokens().at("<|speech_0|>"), 1000);
}

TEST_F(NeuTtsLoad, MissingSampleIsFetchedAfterTheDownload) {
  copyRepo(root_.path(), "samples/sage.json");
  NeuTtsModels::load(root_.path());
  EXPECT_EQ(hub_.requestsTo(testing::FakeHub::resolvePath(kRepo, "main", "samples/sage.json")).size(), 1u);
  EXPECT_TRUE(hub_.requestsTo(testing::FakeHub::resolvePath(kRepo, "main", "samples/nova.json")).empty());
  EXPECT_TRUE(fs::exists(root_.path() / "neutts-2e/samples/sage.json"));
  EXPECT_EQ(env_.logged(platform::LogType::info, "NeuTtsModels").front(),
            "Downloading NeuTTS-2E CoreML assets from HuggingFace\u2026");
}

TEST_F(NeuTtsLoad, ManagerLoadsOnceThenSpeaks) {
  const char* home = getenv("HOME");
  const std::string oldHome = home ? home : "";
  setenv("HOME", root_.path().c_str(), 1);
  copyRepo(root_.path() / ".cache/sonveil/Models");
  NeuTtsManager manager;
  EXPECT_THROW(manager.synthesize("a", "bob", "neutral", 1.0f, 50, 0), NeuTtsPrompt::PromptError);
  EXPECT_TRUE(manager.models());  // the speaker is checked once the models are loaded
  const auto audio = manager.synthesize("a", "nova", "neutral", 1.0f, 50, 0);
  bool called = false;
  manager.initialize([&](const DownloadProgress&) { called = true; });
  setenv("HOME", oldHome.c_str(), 1);

  EXPECT_FALSE(called);
  EXPECT_EQ(audio.sampleRate, 24000);
  EXPECT_EQ(audio.samples.size(), 50u * 480u);
  EXPECT_TRUE(hub_.requests().empty());
  const auto lines = env_.logged(platform::LogType::info, "NeuTtsManager");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "NeuTTS-2E models ready");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Synthesized 1\.00s \(50 codes\): prefill \d+ms, )"
                                                    R"(decode \d+\.\dms/token, codec \d+ms)")))
      << lines[1];
}

}  // namespace neutts_models_test
}  // namespace
}  // namespace sonveil
