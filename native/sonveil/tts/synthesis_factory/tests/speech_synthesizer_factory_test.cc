#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace speech_synthesizer_factory_test {

namespace fs = std::filesystem;

// HOME points at a scratch folder and the registry at a fake hub, so any file an engine would fetch
// or write shows.
class SpeechSynthesizerFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = getenv("HOME");
    oldHome_ = home ? home : "";
    setenv("HOME", home_.path().c_str(), 1);
    ModelRegistry::setBaseURL(hub_.baseURL());
  }
  void TearDown() override { setenv("HOME", oldHome_.c_str(), 1); }
  fs::path models() const { return home_.path() / ".cache/sonveil/Models"; }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir home_;
  std::string oldHome_;
};

TEST_F(SpeechSynthesizerFactoryTest, MakesEveryEngineByNameUnloaded) {
  const std::vector<std::pair<std::string, TtsBackend>> engines{
      {"kokoro", TtsBackend::deveziRir},      {"pocket", TtsBackend::pocketTts},
      {"styletts2", TtsBackend::styletts2},   {"supertonic3", TtsBackend::supertonic3},
      {"moravin", TtsBackend::moravin},       {"varnel", TtsBackend::varnel},
      {"luxtts", TtsBackend::luxtts},         {"neutts", TtsBackend::neuTts},
      {"chatterbox", TtsBackend::chatterbox}, {"chatterbox-nano", TtsBackend::chatterboxNano},
  };
  ASSERT_EQ(SpeechSynthesizerFactory::engineNames().size(), engines.size());
  for (std::size_t i = 0; i < engines.size(); ++i) {
    const auto& [name, backend] = engines[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(SpeechSynthesizerFactory::engineNames()[i], name);
    EXPECT_EQ(SpeechSynthesizerFactory::backend(name), backend);
    EXPECT_EQ(SpeechSynthesizerFactory::engineName(backend), name);
    const auto synthesizer = SpeechSynthesizerFactory::make(name);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->backend(), backend);
    EXPECT_FALSE(synthesizer->isReady());
  }
  // Building an engine neither downloads nor writes a model.
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_FALSE(fs::exists(models()));
}

TEST_F(SpeechSynthesizerFactoryTest, RefusesUnknownNames) {
  for (const std::string name : {"", "Kokoro", "chatterbox_nano", "kokoro ", "devezi-rir", "supertonic"}) {
    SCOPED_TRACE("\"" + name + "\"");
    EXPECT_FALSE(SpeechSynthesizerFactory::backend(name));
    try {
      SpeechSynthesizerFactory::make(name);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "Unknown speech synthesis engine \"" + name +
                    "\" (known: kokoro, pocket, styletts2, supertonic3, moravin, varnel, luxtts, "
                    "neutts, chatterbox, chatterbox-nano)");
    }
  }
}

}  // namespace speech_synthesizer_factory_test
}  // namespace
}  // namespace sonveil
