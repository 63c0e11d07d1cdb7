// Each engine spoken through the engine-neutral interface gives what its manager's own call gives
// with the settings the adapter documents.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_manager.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesis_adapter.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/manager/testing/kokoro_cache_writer.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"
#include "sonveil/tts/neutts/neutts_manager.h"
#include "sonveil/tts/neutts/neutts_prompt.h"
#include "sonveil/tts/neutts/neutts_synthesis_adapter.h"
#include "sonveil/tts/neutts/testing/neutts_test_models.h"
#include "sonveil/tts/varnel/tests/varnel_fixture.h"
#include "sonveil/tts/varnel/varnel_error.h"
#include "sonveil/tts/varnel/varnel_synthesis_adapter.h"

namespace sonveil {
namespace {
namespace synthesis_adapter_test {

namespace fs = std::filesystem;

// HOME points at a scratch folder whose default model cache holds what a test writes; the hub is a
// fake one.
class SynthesisAdapterTest : public ::testing::Test {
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
  fs::path models() const { return home_.path() / ".cache/sonveil/Models"; }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir home_;
  std::string oldHome_;
};

// Chatterbox loads on first use from the default cache, where a repository scripted to speak 20
// tokens for "a" lies.
TEST_F(SynthesisAdapterTest, ChatterboxSpeaksTheSameThroughTheInterface) {
  testing::TransformerScript script;
  std::vector<int32_t> tokens;
  for (int j = 0; j < 20; ++j) tokens.push_back(100 + j);
  tokens.push_back(6562);
  script.tokens = testing::tokenScript(testing::TransformerContract::multilingual(), 41, tokens);
  testing::writeMultilingualRepo(models() / "chatterbox-multilingual", script);

  auto manager = std::make_shared<ChatterboxManager>();
  ChatterboxSynthesisAdapter adapter(manager);
  EXPECT_FALSE(adapter.isReady());
  adapter.initialize();
  EXPECT_TRUE(adapter.isReady());

  const auto own = manager->synthesize("a");
  // Voice and speed mean nothing to this engine; the language is passed on.
  const auto output = adapter.synthesize({.text = "a", .voice = "someone", .speed = 2.0f, .language = "en"});
  EXPECT_EQ(output.sampleRate, own.sampleRate);
  ASSERT_EQ(output.samples.size(), 40u * 480u);
  EXPECT_EQ(output.samples, own.samples);
  EXPECT_EQ(adapter.synthesize({.text = "a"}).samples, own.samples);
  EXPECT_THROW(adapter.synthesize({.text = "a", .language = "ja"}), ChatterboxError);
}

// NeuTTS with a repository scripted to write 50 codes after the prompt of the default speaker.
TEST_F(SynthesisAdapterTest, NeuTtsSpeaksTheDefaultSpeakerThroughTheInterface) {
  testing::ScratchDir source;
  testing::writeNeuTtsRepo(source.path(), {});
  const NeuTtsBpeTokenizer tokenizer(source.path() / "tokenizer.json");
  const NeuTtsPrompt::SpeakerReference reference{{1, 2, 3}, "Hi."};
  const auto n = static_cast<int64_t>(NeuTtsPrompt::buildIds(tokenizer, "a", reference, "neutral").size());
  std::vector<int32_t> tokens(50, testing::kNeuTtsSpeech0 + 2);
  tokens.push_back(testing::kNeuTtsEnd);
  const testing::NeuTtsScript script{testing::neuTtsScript(n, tokens)};
  testing::writeNeuTtsPrefill(source.path() / "LM-Prefill-T768-M2048-fp16.mlmodelc", script);
  testing::writeNeuTtsDecode(source.path() / "LM-Decode-M2048-fp16-stateful.mlmodelc", script);
  fs::create_directories(models());
  fs::copy(source.path(), models() / "neutts-2e", fs::copy_options::recursive);

  auto manager = std::make_shared<NeuTtsManager>();
  NeuTtsSynthesisAdapter adapter(manager);
  adapter.initialize();
  ASSERT_TRUE(adapter.isReady());

  const auto own = manager->synthesize("a", NeuTtsConstants::defaultSpeaker, NeuTtsConstants::defaultEmotion,
                                       NeuTtsConstants::temperature, NeuTtsConstants::topK, 0);
  ASSERT_EQ(own.samples.size(), 50u * 480u);
  const auto output = adapter.synthesize({.text = "a", .speed = 0.5f, .language = "fr"});
  EXPECT_EQ(output.sampleRate, own.sampleRate);
  EXPECT_EQ(output.samples, own.samples);
  // Every preset has the same reference in these models, so naming one speaks the same.
  EXPECT_EQ(adapter.synthesize({.text = "a", .voice = "sage"}).samples, own.samples);
  EXPECT_THROW(adapter.synthesize({.text = "a", .voice = "bob"}), NeuTtsPrompt::PromptError);
  EXPECT_TRUE(hub_.requests().empty());
}

// Varnel's contract models under a scratch HOME with the English front end beside them.
class VarnelAdapterTest : public testing::VarnelTest {
 protected:
  void SetUp() override {
    cacheVarnelModels();
    testing::writeEnglishFrontend(models() / "kokoro");
  }
};

TEST_F(VarnelAdapterTest, SpeaksTheTextPathWithSeedZero) {
  auto manager = std::make_shared<VarnelManager>(VarnelVariant::int8, std::nullopt, coreml::MLComputeUnits::cpuOnly);
  VarnelSynthesisAdapter adapter(manager);
  const std::string text = "Hello water. Abe hello?";
  // The manager's own refusal comes through unchanged.
  EXPECT_THROW(adapter.synthesize({.text = text}), VarnelError);
  adapter.initialize();
  ASSERT_TRUE(adapter.isReady());

  const auto plain = adapter.synthesize({.text = text, .voice = "anyone", .language = "de"});
  EXPECT_EQ(plain.sampleRate, 24000);
  ASSERT_FALSE(plain.samples.empty());
  EXPECT_EQ(plain.samples, manager->synthesizeText(text, 1.0f, 0));
  // The speed reaches the durations: a faster request is shorter, and equals the manager's call.
  const auto fast = adapter.synthesize({.text = text, .speed = 2.0f});
  EXPECT_LT(fast.samples.size(), plain.samples.size());
  EXPECT_EQ(fast.samples, manager->synthesizeText(text, 2.0f, 0));
  EXPECT_TRUE(hub_.requests().empty());
}

}  // namespace synthesis_adapter_test
}  // namespace
}  // namespace sonveil
