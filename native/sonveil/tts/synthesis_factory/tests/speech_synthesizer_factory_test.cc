#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/refusal.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"
#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"
#include "sonveil/tts/varnel/tests/varnel_fixture.h"
#include "sonveil/tts/varnel/varnel_manager.h"

namespace sonveil {
namespace {
namespace speech_synthesizer_factory_test {

namespace fs = std::filesystem;
using platform::testing::refusal;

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

TEST_F(SpeechSynthesizerFactoryTest, EveryEngineTellsWhatItGivesBeforeLoading) {
  struct Case {
    std::string name;
    int sampleRate;
    bool streams;
    std::vector<std::string> voices;  // empty: none named
  };
  const auto& english = DeveziRirVariant(DeveziRirVariant::english).knownVoices();
  const std::vector<Case> cases{
      {"kokoro", 24000, false, english},
      {"pocket", 24000, true, {"nora"}},
      {"styletts2", 24000, false, {}},
      {"supertonic3", 44100, false, {"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"}},
      {"moravin", 24000, false, {}},
      {"varnel", 24000, false, {}},
      {"luxtts", 48000, false, {}},
      {"neutts", 24000, false, {"nova", "river", "sage", "ember"}},
      {"chatterbox", 24000, false, {}},
      {"chatterbox-nano", 24000, false, {}},
  };
  ASSERT_EQ(cases.size(), SpeechSynthesizerFactory::engineNames().size());
  ASSERT_TRUE(std::find(english.begin(), english.end(), "af_heart") != english.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto synthesizer = SpeechSynthesizerFactory::make(c.name);
    EXPECT_EQ(synthesizer->engineName(), c.name);
    EXPECT_EQ(SpeechSynthesizerFactory::engineName(synthesizer->backend()), c.name);
    EXPECT_EQ(synthesizer->sampleRate(), c.sampleRate);
    EXPECT_EQ(synthesizer->supportsStreaming(), c.streams);
    auto voices = synthesizer->voices();
    auto expected = c.voices;
    std::sort(voices.begin(), voices.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(voices, expected);
    if (!c.streams) {
      try {
        synthesizer->openStream({.text = "Hello."});
        ADD_FAILURE() << "opened";
      } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The " + c.name + " synthesis engine does not stream: it speaks whole texts only");
      }
    }
  }
  // A streaming engine refuses a stream until it is loaded.
  EXPECT_THROW(SpeechSynthesizerFactory::make("pocket")->openStream(), TTSError);
  // Building an engine neither downloads nor writes a model.
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_FALSE(fs::exists(models()));
}

TEST_F(SpeechSynthesizerFactoryTest, RefusesSettingsBeforeLoading) {
  struct Case {
    std::string engine;
    SpeechSynthesizerConfig config;
    std::string message;
  };
  const std::vector<Case> cases{
      {"kokoro", {.cacheDirectory = ""}, "cacheDirectory must not be empty"},
      {"neutts", {.variant = ""}, "variant must not be empty"},
      {"kokoro", {.variant = "german"},
       "Kokoro has no variant \"german\" (known: english, mandarin, japanese, spanish, french)"},
      {"pocket", {.variant = "English"},
       "PocketTTS has no variant \"English\" (known: english, french_24l, german, german_24l, italian, italian_24l, "
       "portuguese, portuguese_24l, spanish, spanish_24l)"},
      {"moravin", {.variant = "int8"}, "Moravin has no variant \"int8\" (known: nano, micro)"},
      {"varnel", {.variant = "nano"}, "Varnel has no variant \"nano\" (known: int8, fp32)"},
      {"luxtts", {.variant = "GPU"}, "LuxTTS has no variant \"GPU\" (known: gpu, ane)"},
      {"chatterbox-nano", {.variant = "large"}, "Chatterbox Nano has no variant \"large\" (known: standard, extended)"},
      {"styletts2", {.variant = "v2"}, "StyleTTS2 has no variant \"v2\" (known: none)"},
      {"supertonic3", {.variant = "int8"}, "Supertonic-3 has no variant \"int8\" (known: none)"},
      {"neutts", {.variant = "2e"}, "NeuTTS has no variant \"2e\" (known: none)"},
      {"chatterbox", {.variant = "multilingual"}, "Chatterbox has no variant \"multilingual\" (known: none)"},
      // The name is checked before the settings.
      {"Kokoro", {.variant = ""}, "Unknown speech synthesis engine \"Kokoro\" (known: kokoro, pocket, styletts2, "
                                  "supertonic3, moravin, varnel, luxtts, neutts, chatterbox, chatterbox-nano)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { SpeechSynthesizerFactory::make(c.engine, c.config); }), c.message) << c.engine;
  }

  // Every variant an engine lists is taken, and loads nothing.
  const std::vector<std::pair<std::string, std::string>> accepted{
      {"kokoro", "japanese"}, {"pocket", "german_24l"}, {"moravin", "micro"},
      {"varnel", "fp32"},     {"luxtts", "ane"},        {"chatterbox-nano", "extended"}};
  for (const auto& [engine, variant] : accepted) {
    const auto synthesizer = SpeechSynthesizerFactory::make(engine, {.cacheDirectory = home_.path() / "root",
                                                                      .variant = variant});
    EXPECT_EQ(synthesizer->engineName(), engine);
    EXPECT_FALSE(synthesizer->isReady()) << engine;
  }
  // Kokoro's voices are its variant's.
  EXPECT_EQ(SpeechSynthesizerFactory::make("kokoro", {.variant = "japanese"})->voices(),
            DeveziRirVariant(DeveziRirVariant::japanese).knownVoices());
  // Building an engine neither downloads nor writes a model.
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_FALSE(fs::exists(models()));
  EXPECT_FALSE(fs::exists(home_.path() / "root"));
}

// Varnel's models under a cache root of its own; the English front end stays under the default one.
class VarnelCacheRootTest : public testing::VarnelTest {
 protected:
  void SetUp() override { testing::writeEnglishFrontend(models() / "kokoro"); }
};

TEST_F(VarnelCacheRootTest, LoadsFromTheGivenCacheRoot) {
  const fs::path root = home_.path() / "elsewhere";
  const fs::path folder = root / "Models" / VarnelVariant(VarnelVariant::int8).repo().folderName();
  testing::writeVarnelTextModel(folder / "VarnelText.mlmodelc", testing::varnelDurationTable());
  testing::writeVarnelAcousticModel(folder / "VarnelAcoustic.mlmodelc");
  testing::writeFile(folder / "vocab.json", testing::kokoroTestVocabJSON());

  const auto synthesizer = SpeechSynthesizerFactory::make("varnel", {.cacheDirectory = root});
  synthesizer->initialize();
  ASSERT_TRUE(synthesizer->isReady());
  EXPECT_FALSE(fs::exists(varnelFolder())) << "nothing of Varnel under the default root";

  const std::string text = "Hello water. Abe hello?";
  const auto output = synthesizer->synthesize({.text = text});
  EXPECT_EQ(output.sampleRate, synthesizer->sampleRate());
  ASSERT_FALSE(output.samples.empty());
  VarnelManager manager(VarnelVariant::int8, root / "Models", coreml::MLComputeUnits::cpuOnly);
  manager.initialize();
  EXPECT_EQ(output.samples, manager.synthesizeText(text, 1.0f, 0));
  EXPECT_TRUE(hub_.requests().empty());
}

// PocketTTS's synthetic pack under a cache root of its own: every short utterance is five 80 ms
// frames.
TEST_F(SpeechSynthesizerFactoryTest, PocketSpeaksAStreamOfTexts) {
  const fs::path root = home_.path() / "pocket-root";
  testing::writePocketPack(root / "Models" / Repo(Repo::pocketTts).folderName() / "v2.1" / "english");
  auto synthesizer = SpeechSynthesizerFactory::make("pocket", {.cacheDirectory = root});
  synthesizer->initialize();
  const std::size_t whole = synthesizer->synthesize({.text = "Aa bb."}).samples.size();
  ASSERT_EQ(whole, 5u * 1920u);

  auto stream = synthesizer->openStream({.text = "Aa bb.", .voice = "nora"});
  // The engine object may go; the stream keeps the models.
  synthesizer.reset();
  stream->appendText(" \n ");
  stream->appendText("Cc dd.");
  stream->finish();
  stream->appendText("Never spoken.");
  std::vector<std::size_t> texts;
  std::vector<std::size_t> samples(2, 0);
  while (auto chunk = stream->nextChunk()) {
    EXPECT_EQ(chunk->samples.size(), 1920u) << "80 ms at 24 kHz";
    texts.push_back(chunk->textIndex);
    samples.at(chunk->textIndex) += chunk->samples.size();
  }
  EXPECT_EQ(texts, (std::vector<std::size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1})) << "the blank text does not count";
  EXPECT_EQ(samples, (std::vector<std::size_t>{whole, whole}));
  EXPECT_FALSE(stream->nextChunk());
}

}  // namespace speech_synthesizer_factory_test
}  // namespace
}  // namespace sonveil
