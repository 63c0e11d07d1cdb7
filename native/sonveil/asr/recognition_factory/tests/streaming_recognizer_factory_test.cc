#include "sonveil/asr/streaming_recognition_factory/streaming_recognizer_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/refusal.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/multilingual/testing/multilingual_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/asr/streaming/testing/nemotron_test_models.h"
#include "sonveil/asr/streaming/testing/unified_test_models.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace streaming_recognizer_factory_test {

namespace fs = std::filesystem;
using platform::testing::refusal;
using platform::testing::TempDir;
using Texts = std::vector<std::string>;

AudioPCMBuffer bufferOf(const std::vector<float>& samples) { return AudioPCMBuffer::fromChannels({samples}, 16000); }

std::vector<float> sineAudio(std::size_t count) {
  std::vector<float> audio(count);
  for (std::size_t i = 0; i < count; ++i) audio[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
  return audio;
}

// What a stream gives through the interface: every partial transcript, then the final result.
struct StreamRun {
  Texts partials;
  StreamingRecognitionResult final;
};

StreamRun run(StreamingRecognitionStream& stream, const std::vector<float>& audio) {
  StreamRun out;
  stream.setPartialTranscriptCallback([&](const std::string& text) { out.partials.push_back(text); });
  stream.appendAudio(bufferOf(audio));
  stream.processBufferedAudio();
  out.final = stream.finish();
  return out;
}

// What the family's own manager gives for the same audio: every partial transcript, then the
// final text.
Texts managerRun(StreamingAsrManager& engine, const std::vector<float>& audio) {
  Texts seen;
  engine.setPartialTranscriptCallback([&](const std::string& text) { seen.push_back(text); });
  engine.appendAudio(bufferOf(audio));
  engine.processBufferedAudio();
  seen.push_back(engine.finish());
  return seen;
}

TEST(StreamingRecognizerFactory, MakesEveryEngineByNameWithoutLoading) {
  testing::HubEnvironment env;
  testing::FakeHub hub;
  ModelRegistry::setBaseURL(hub.baseURL());
  struct Engine {
    std::string name;
    bool tokenTimes;
    bool endOfUtterance;
  };
  const std::vector<Engine> engines{
      {"parakeet-eou-160ms", true, true},          {"parakeet-eou-320ms", true, true},
      {"parakeet-eou-1280ms", true, true},         {"nemotron-2240ms", true, false},
      {"nemotron-1120ms", true, false},            {"nemotron-560ms", true, false},
      {"parakeet-unified-2080ms", true, false},    {"parakeet-unified-1120ms", true, false},
      {"parakeet-unified-320ms", true, false},     {"parakeet-unified-640ms", true, false},
      {"parakeet-unified-offline-15s", true, false}, {"nemotron-multilingual", true, false},
      {"parakeet-sliding-window", false, false}};
  ASSERT_EQ(StreamingRecognizerFactory::engineNames().size(), engines.size());
  for (std::size_t i = 0; i < engines.size(); ++i) {
    const Engine& e = engines[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(StreamingRecognizerFactory::engineNames()[i], e.name);
    for (const StreamingRecognizerConfig& config : {StreamingRecognizerConfig{}, {.modelDirectory = "/nowhere"}}) {
      const auto recognizer = StreamingRecognizerFactory::make(e.name, config);
      ASSERT_NE(recognizer, nullptr);
      EXPECT_EQ(recognizer->engineName(), e.name);
      EXPECT_FALSE(recognizer->displayName().empty());
      EXPECT_FALSE(recognizer->isReady());
      EXPECT_EQ(recognizer->reportsTokenTimes(), e.tokenTimes);
      EXPECT_EQ(recognizer->detectsEndOfUtterance(), e.endOfUtterance);
      try {
        recognizer->openStream();
        ADD_FAILURE() << "a stream before loading";
      } catch (const ASRError& error) {
        EXPECT_EQ(error.errorCase(), ASRError::Case::notInitialized);
      }
    }
  }
  EXPECT_TRUE(hub.requests().empty());

  std::string known;
  for (const auto& e : engines) known += (known.empty() ? "" : ", ") + e.name;
  for (const std::string name : {"", "nemotron", "Nemotron-560ms", "parakeet-eou-160", "sliding-window", "parakeet"}) {
    EXPECT_EQ(refusal([&] { StreamingRecognizerFactory::make(name); }),
              "Unknown streaming recognition engine \"" + name + "\" (known: " + known + ")");
  }
}

TEST(StreamingRecognizerFactory, RefusesSettingsBeforeLoading) {
  struct Case {
    std::string engine;
    StreamingRecognizerConfig config;
    std::string message;
  };
  const std::vector<Case> cases{
      {"nemotron-560ms", {.modelDirectory = ""}, "modelDirectory must not be empty"},
      {"parakeet-eou-160ms", {.language = "english"},
       "language must be a lower-case ISO code such as \"en\", not \"english\""},
      {"nemotron-multilingual", {.language = "En"}, "language must be a lower-case ISO code such as \"en\", not \"En\""},
      {"parakeet-sliding-window", {.language = "zh"},
       "Parakeet has no language \"zh\" (known: en, es, fr, de, it, pt, ro, nl, da, sv, fi, hu, et, lv, lt, mt, pl, "
       "cs, sk, sl, hr, bs, ru, uk, be, bg, sr, el)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { StreamingRecognizerFactory::make(c.engine, c.config); }), c.message) << c.engine;
  }
}

// One engine family on small contract models in a folder of its own.
struct Family {
  std::string engine;
  std::function<void(const fs::path& folder)> write;
  std::vector<float> audio;
  // The family's own manager over the same folder, when its results are compared.
  std::function<Texts(const fs::path& folder, const std::vector<float>& audio)> manager;
  // Windows decoded on the engine's own thread: how many partial transcripts come is left open.
  bool ownThread = false;
};

std::vector<Family> families() {
  std::vector<Family> out;
  {
    // Window 0 says "two", window 2 "seven", window 3 ends the utterance.
    const auto size = StreamingChunkSize::ms160;
    const int frames = StreamingChunkSize(size).validOutputLen() + 1;
    testing::EncoderScript script;
    script.windows.assign(6, testing::scriptWindow({}, frames));
    script.windows[0] = testing::scriptWindow({testing::tokenFrame(2)}, frames);
    script.windows[2] = testing::scriptWindow({testing::tokenFrame(7)}, frames);
    script.windows[3] = testing::scriptWindow({testing::eouFrame()}, frames);
    out.push_back({"parakeet-eou-160ms",
                   [=](const fs::path& folder) { testing::writeEouModelFolder(folder, size, script); },
                   sineAudio(2560 + 4 * 1280), [](const fs::path& folder, const std::vector<float>& audio) {
                     StreamingEouAsrManager manager({}, StreamingChunkSize::ms160);
                     manager.loadModels(folder);
                     return managerRun(manager, audio);
                   }});
  }
  {
    // Chunk 0 says "one", chunk 2 "two" and "s".
    const NemotronStreamingConfig config = testing::smallNemotronConfig();
    const auto script = testing::nemotronScript(
        config, 3,
        {{0, {testing::tokenOf(config, 1)}}, {2, {testing::tokenOf(config, 2), testing::tokenOf(config, 10)}}});
    out.push_back({"nemotron-560ms",
                   [=](const fs::path& folder) { testing::writeNemotronModelFolder(folder, config, script); },
                   sineAudio(static_cast<std::size_t>(3 * config.chunkSamples() + 100)),
                   [](const fs::path& folder, const std::vector<float>& audio) {
                     StreamingNemotronAsrManager manager;
                     manager.loadModels(folder);
                     return managerRun(manager, audio);
                   }});
  }
  {
    const std::vector<testing::FrameToken> script{{2, 6}, {9, 7}, {30, 8}, {41, 3}};
    out.push_back({"parakeet-unified-2080ms",
                   [](const fs::path& folder) {
                     testing::writeUnifiedStreamingFolder(folder, UnifiedConfig::latency2080ms());
                   },
                   testing::unifiedToneAudio(script, 60000), [](const fs::path& folder, const std::vector<float>& audio) {
                     StreamingUnifiedAsrManager manager({}, UnifiedConfig::latency2080ms());
                     manager.loadModels(folder);
                     return managerRun(manager, audio);
                   }});
    out.push_back({"parakeet-unified-offline-15s", [](const fs::path& folder) { testing::writeUnifiedOfflineFolder(folder); },
                   testing::unifiedToneAudio(script, 60000), [](const fs::path& folder, const std::vector<float>& audio) {
                     UnifiedAsrManager manager(coreml::MLModelConfiguration{});
                     manager.loadModels(folder);
                     return managerRun(manager, audio);
                   }});
  }
  {
    // Level-1 chunks say "<de> five <chunk>".
    const auto config = testing::smallMultilingualConfig();
    const auto plan = testing::multilingualPlan(
        config, {{1, {testing::tokenFrame(config, testing::kTagDe), testing::tokenFrame(config, 5),
                      testing::blankFrame(config), testing::tokenFrame(config, testing::kCounterMark)}}});
    std::vector<float> audio = testing::levelAudio(config, plan, {1, 0, 1});
    audio.resize(audio.size() + static_cast<std::size_t>(config.chunkSamples() / 2));
    out.push_back({"nemotron-multilingual",
                   [=](const fs::path& folder) { testing::writeMultilingualFolder(folder, config, plan); }, audio,
                   [](const fs::path& folder, const std::vector<float>& audio) {
                     StreamingNemotronMultilingualAsrManager manager;
                     manager.loadModels(folder);
                     manager.setLanguage("de");
                     Texts seen;
                     manager.setPartialCallback([&](const std::string& text) { seen.push_back(text); });
                     manager.appendAudio(bufferOf(audio));
                     manager.process(std::span<const float>());
                     seen.push_back(manager.finish());
                     return seen;
                   }});
  }
  {
    // A word every 7 encoder frames in the audio itself, over 25 s: windows are decoded while
    // streaming and at the end.
    std::vector<testing::FrameWord> words;
    for (int64_t frame = 3, k = 0; frame < 300; frame += 7, ++k) words.push_back({frame, 1 + k % 37});
    out.push_back({"parakeet-sliding-window",
                   [](const fs::path& folder) {
                     const AsrModelVersion v3 = AsrModelVersion::v3;
                     testing::writeSyntheticParakeetSet(folder, v3, {.tokensFromAudio = true});
                     testing::writeVocabularyFile(folder / v3.vocabularyFile(), v3.blankId());
                   },
                   testing::wordAudio(25 * 16000, words),
                   [](const fs::path& folder, const std::vector<float>& audio) {
                     const auto manager = SlidingWindowAsrManager::create(SlidingWindowAsrConfig::defaultConfig());
                     manager->loadModels(AsrModels::loadLocal(folder));
                     manager->startStreaming();
                     manager->streamAudio(bufferOf(audio));
                     return Texts{manager->finish()};
                   },
                   true});
  }
  return out;
}

void expectSameRun(const StreamRun& actual, const StreamRun& expected, bool ownThread) {
  EXPECT_EQ(actual.final, expected.final);
  if (!ownThread) {
    EXPECT_EQ(actual.partials, expected.partials);
  }
}

// Every family as its own manager gives it; two streams on one loaded recognizer give what one
// stream gives alone, also when their calls interleave, with the model files read only by
// initialize() (the folder is gone before the streams open) and the models outliving the
// recognizer object.
TEST(StreamingRecognizerFactory, StreamsShareOneLoadedModel) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.engine);
    TempDir folder("streaming-family");
    family.write(folder.path());
    const StreamingRecognizerConfig config{.modelDirectory = folder.path(), .language = "de"};

    StreamRun alone;
    {
      const auto recognizer = StreamingRecognizerFactory::make(family.engine, config);
      recognizer->initialize();
      ASSERT_TRUE(recognizer->isReady());
      alone = run(*recognizer->openStream(), family.audio);
    }
    ASSERT_FALSE(alone.final.text.empty());
    if (family.manager) {
      Texts expected = family.manager(folder.path(), family.audio);
      Texts actual = alone.partials;
      actual.push_back(alone.final.text);
      if (family.ownThread) actual = {actual.back()};
      EXPECT_EQ(actual, expected);
    }
    if (!StreamingRecognizerFactory::make(family.engine)->reportsTokenTimes()) {
      EXPECT_TRUE(alone.final.tokens.empty());
    } else {
      EXPECT_FALSE(alone.final.tokens.empty());
    }

    auto recognizer = StreamingRecognizerFactory::make(family.engine, config);
    recognizer->initialize();
    fs::remove_all(folder.path());
    std::unique_ptr<StreamingRecognitionStream> first = recognizer->openStream();
    std::unique_ptr<StreamingRecognitionStream> second = recognizer->openStream();
    recognizer.reset();

    StreamRun one, two;
    first->setPartialTranscriptCallback([&](const std::string& text) { one.partials.push_back(text); });
    second->setPartialTranscriptCallback([&](const std::string& text) { two.partials.push_back(text); });
    const std::size_t half = family.audio.size() / 2;
    const std::vector<float> front(family.audio.begin(), family.audio.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<float> back(family.audio.begin() + static_cast<std::ptrdiff_t>(half), family.audio.end());
    first->appendAudio(bufferOf(front));
    first->processBufferedAudio();
    second->appendAudio(bufferOf(front));
    second->processBufferedAudio();
    first->appendAudio(bufferOf(back));
    second->appendAudio(bufferOf(back));
    first->processBufferedAudio();
    second->processBufferedAudio();
    two.final = second->finish();
    one.final = first->finish();
    expectSameRun(one, alone, family.ownThread);
    expectSameRun(two, alone, family.ownThread);

    // A reset starts the stream over on the same models.
    first->reset();
    EXPECT_EQ(first->partialResult(), StreamingRecognitionResult{});
    expectSameRun(run(*first, family.audio), alone, family.ownThread);
  }
}

}  // namespace streaming_recognizer_factory_test
}  // namespace
}  // namespace sonveil
