#include "sonveil/asr/streaming_recognition_factory/streaming_asr_manager_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/multilingual/testing/multilingual_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/testing/nemotron_test_models.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"

namespace sonveil {
namespace {
namespace streaming_asr_manager_factory_test {

using platform::testing::TempDir;
using Texts = std::vector<std::string>;

template <typename Action>
std::string refusal(Action&& action) {
  try {
    action();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(accepted)";
}

AudioPCMBuffer bufferOf(const std::vector<float>& samples) { return AudioPCMBuffer::fromChannels({samples}, 16000); }

// What a stream gives through the interface: every partial transcript, then the final text.
Texts run(StreamingAsrManager& engine, const std::vector<float>& audio) {
  Texts seen;
  engine.setPartialTranscriptCallback([&](const std::string& text) { seen.push_back(text); });
  engine.appendAudio(bufferOf(audio));
  engine.processBufferedAudio();
  seen.push_back(engine.finish());
  return seen;
}

TEST(StreamingAsrManagerFactory, MakesEveryEngineByNameWithoutLoading) {
  testing::HubEnvironment env;
  testing::FakeHub hub;
  ModelRegistry::setBaseURL(hub.baseURL());
  const std::vector<std::string> names{
      "parakeet-eou-160ms",       "parakeet-eou-320ms",        "parakeet-eou-1280ms",
      "nemotron-2240ms",          "nemotron-1120ms",           "nemotron-560ms",
      "parakeet-unified-2080ms",  "parakeet-unified-1120ms",   "parakeet-unified-320ms",
      "parakeet-unified-640ms",   "parakeet-unified-offline-15s", "nemotron-multilingual",
      "parakeet-sliding-window"};
  ASSERT_EQ(StreamingAsrManagerFactory::engineNames().size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(StreamingAsrManagerFactory::engineNames()[i], names[i]);
    for (const StreamingRecognizerConfig& config : {StreamingRecognizerConfig{}, {.modelDirectory = "/nowhere"}}) {
      const auto engine = StreamingAsrManagerFactory::make(names[i], config);
      ASSERT_NE(engine, nullptr);
      EXPECT_FALSE(engine->displayName().empty());
      EXPECT_EQ(engine->getPartialTranscript(), "");
    }
  }
  EXPECT_TRUE(hub.requests().empty());

  std::string known;
  for (const auto& name : names) known += (known.empty() ? "" : ", ") + name;
  for (const std::string name : {"", "nemotron", "Nemotron-560ms", "parakeet-eou-160", "sliding-window", "parakeet"}) {
    EXPECT_EQ(refusal([&] { StreamingAsrManagerFactory::make(name); }),
              "Unknown streaming recognition engine \"" + name + "\" (known: " + known + ")");
  }
}

TEST(StreamingAsrManagerFactory, RefusesSettingsBeforeLoading) {
  struct Case {
    std::string engine;
    StreamingRecognizerConfig config;
    std::string message;
  };
  const std::vector<Case> cases{
      {"nemotron-560ms", {.modelDirectory = ""}, "modelDirectory must not be empty"},
      {"nemotron-multilingual", {.language = "En"}, "language must be a lower-case ISO code such as \"en\", not \"En\""},
      {"parakeet-sliding-window", {.language = "zh"},
       "Parakeet has no language \"zh\" (known: en, es, fr, de, it, pt, ro, nl, da, sv, fi, hu, et, lv, lt, mt, pl, "
       "cs, sk, sl, hr, bs, ru, uk, be, bg, sr, el)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { StreamingAsrManagerFactory::make(c.engine, c.config); }), c.message) << c.engine;
  }
}

// The English Nemotron engine of the catalogue, read from a folder of the small contract models:
// chunk 0 says "one", chunk 2 "two" and "s".
TEST(StreamingAsrManagerFactory, NemotronStreamsAsItsManager) {
  TempDir folder("nemotron-factory");
  const NemotronStreamingConfig config = testing::smallNemotronConfig();
  testing::writeNemotronModelFolder(
      folder.path(), config,
      testing::nemotronScript(config, 3, {{0, {testing::tokenOf(config, 1)}},
                                          {2, {testing::tokenOf(config, 2), testing::tokenOf(config, 10)}}}));
  std::vector<float> audio(static_cast<std::size_t>(3 * config.chunkSamples() + 100));
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));

  StreamingNemotronAsrManager manager;
  manager.loadModels(folder.path());
  const Texts expected = run(manager, audio);
  ASSERT_EQ(expected.back(), "one twos one");

  const auto engine = StreamingAsrManagerFactory::make("nemotron-560ms", {.modelDirectory = folder.path()});
  engine->loadModels();
  EXPECT_EQ(run(*engine, audio), expected);
}

// The multilingual engine through its adapter: level-1 chunks say "<de> five <chunk>".
TEST(StreamingAsrManagerFactory, MultilingualStreamsAsItsManager) {
  TempDir folder("multilingual-factory");
  const auto config = testing::smallMultilingualConfig();
  const auto plan = testing::multilingualPlan(
      config, {{1, {testing::tokenFrame(config, testing::kTagDe), testing::tokenFrame(config, 5),
                    testing::blankFrame(config), testing::tokenFrame(config, testing::kCounterMark)}}});
  testing::writeMultilingualFolder(folder.path(), config, plan);
  std::vector<float> audio = testing::levelAudio(config, plan, {1, 0, 1});
  audio.resize(audio.size() + static_cast<std::size_t>(config.chunkSamples() / 2));

  StreamingNemotronMultilingualAsrManager manager;
  manager.loadModels(folder.path());
  manager.setLanguage("de");
  Texts expected;
  manager.setPartialCallback([&](const std::string& text) { expected.push_back(text); });
  manager.appendAudio(bufferOf(audio));
  manager.process(std::span<const float>());
  expected.push_back(manager.finish());
  ASSERT_FALSE(expected.back().empty());

  const auto engine =
      StreamingAsrManagerFactory::make("nemotron-multilingual", {.modelDirectory = folder.path(), .language = "de"});
  engine->loadModels();
  EXPECT_EQ(run(*engine, audio), expected);
}

// The sliding-window engine over a synthetic Parakeet set that hears a word every 7 encoder frames
// in the audio itself (25 s, so windows are decoded while streaming and at the end).
TEST(StreamingAsrManagerFactory, SlidingWindowStreamsAsItsManager) {
  TempDir folder("sliding-window-factory");
  const AsrModelVersion v3 = AsrModelVersion::v3;
  testing::writeSyntheticParakeetSet(folder.path(), v3, {.tokensFromAudio = true});
  testing::writeVocabularyFile(folder / v3.vocabularyFile(), v3.blankId());
  std::vector<testing::FrameWord> words;
  for (int64_t frame = 3, k = 0; frame < 300; frame += 7, ++k) words.push_back({frame, 1 + k % 37});
  const std::vector<float> audio = testing::wordAudio(25 * 16000, words);

  const auto manager = SlidingWindowAsrManager::create(SlidingWindowAsrConfig::defaultConfig());
  manager->loadModels(AsrModels::loadLocal(folder.path()));
  manager->startStreaming();
  manager->streamAudio(bufferOf(audio));
  const std::string expected = manager->finish();
  ASSERT_FALSE(expected.empty());

  const auto engine = StreamingAsrManagerFactory::make("parakeet-sliding-window", {.modelDirectory = folder.path()});
  engine->loadModels();
  // Windows are decoded on the engine's own thread, so how many partial transcripts come is left open.
  EXPECT_EQ(run(*engine, audio).back(), expected);
  // The finished stream's input is closed for good: reset starts the next stream over the same models.
  engine->reset();
  EXPECT_EQ(engine->getPartialTranscript(), "");
  EXPECT_EQ(run(*engine, audio).back(), expected);
}

}  // namespace streaming_asr_manager_factory_test
}  // namespace
}  // namespace sonveil
