#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_manager.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_manager_test {

// HOME points at a scratch folder whose default models root holds a complete repository
// scripted to speak 20 tokens for the text "a".
class ChatterboxManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = getenv("HOME");
    oldHome_ = home ? home : "";
    setenv("HOME", home_.path().c_str(), 1);
    ModelRegistry::setBaseURL(hub_.baseURL());
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    HFClient::setOfflineMode(false);
  }
  void writeRepo() {
    testing::TransformerScript script;
    std::vector<int32_t> tokens;
    for (int j = 0; j < 20; ++j) tokens.push_back(100 + j);
    tokens.push_back(6562);
    script.tokens = testing::tokenScript(testing::TransformerContract::multilingual(), 41, tokens);
    testing::writeMultilingualRepo(home_.path() / ".cache/sonveil/Models/chatterbox-multilingual", script);
  }
  std::vector<std::string> info() const { return env_.logged(platform::LogType::info, "ChatterboxManager"); }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir home_;
  std::string oldHome_;
};

TEST_F(ChatterboxManagerTest, LoadsOnFirstUseAndStaysLoaded) {
  writeRepo();
  ChatterboxManager manager;
  EXPECT_FALSE(manager.models());
  const auto audio = manager.synthesize("a", "EN", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 3);
  EXPECT_EQ(audio.sampleRate, 24000);
  EXPECT_EQ(audio.samples.size(), 40u * 480u);
  ASSERT_EQ(info().size(), 2u);
  EXPECT_EQ(info()[0], "Chatterbox Multilingual models ready");
  EXPECT_TRUE(std::regex_match(info()[1], std::regex(R"(Synthesized 0\.80s \(20 tokens\): prefill \d+ms, )"
                                                     R"(decode \d+\.\dms/token, flow \d+ms, vocoder \d+ms)")))
      << info()[1];

  // A refused text leaves the models loaded; neither call loads again.
  try {
    manager.synthesize(std::string(300, 'a'));
    ADD_FAILURE() << "accepted";
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.errorCase(), ChatterboxError::Case::textTooLong);
  }
  EXPECT_THROW(manager.synthesize("a", "ja"), ChatterboxError);
  bool called = false;
  manager.initialize([&](const DownloadProgress&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(manager.models());
  EXPECT_EQ(info().size(), 2u);
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(ChatterboxManagerTest, FailedLoadLeavesTheManagerEmpty) {
  HFClient::setOfflineMode(true);
  ChatterboxManager manager;
  EXPECT_ANY_THROW(manager.synthesize("a"));
  EXPECT_FALSE(manager.models());
  EXPECT_TRUE(info().empty());
}

}  // namespace chatterbox_manager_test
}  // namespace
}  // namespace sonveil
