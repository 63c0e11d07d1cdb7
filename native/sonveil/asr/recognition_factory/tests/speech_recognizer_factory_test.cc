#include "sonveil/asr/recognition_factory/speech_recognizer_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/asr/sensevoice/sense_voice_manager.h"
#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace speech_recognizer_factory_test {

using platform::testing::TempDir;
using testing::sampleOf;

template <typename Action>
std::string refusal(Action&& action) {
  try {
    action();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(SpeechRecognizerFactory, MakesEveryEngineByNameWithoutLoading) {
  testing::HubEnvironment env;
  testing::FakeHub hub;
  ModelRegistry::setBaseURL(hub.baseURL());
  const std::vector<std::string> names{"parakeet", "paraformer", "canary", "sensevoice", "cohere"};
  ASSERT_EQ(SpeechRecognizerFactory::engineNames().size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(SpeechRecognizerFactory::engineNames()[i], names[i]);
    const auto recognizer = SpeechRecognizerFactory::make(names[i]);
    EXPECT_EQ(recognizer->engineName(), names[i]);
    EXPECT_FALSE(recognizer->isReady());
    EXPECT_THROW(recognizer->recognize(std::vector<float>(1600, 0.0f)), ASRError);
  }
  EXPECT_TRUE(hub.requests().empty());

  for (const std::string name : {"", "Parakeet", "parakeet ", "sense-voice", "whisper", "fsmn"}) {
    EXPECT_EQ(refusal([&] { SpeechRecognizerFactory::make(name); }),
              "Unknown speech recognition engine \"" + name +
                  "\" (known: parakeet, paraformer, canary, sensevoice, cohere)");
  }
}

TEST(SpeechRecognizerFactory, RefusesSettingsBeforeLoading) {
  struct Case {
    std::string engine;
    SpeechRecognizerConfig config;
    std::string message;
  };
  const std::vector<Case> cases{
      {"paraformer", {.modelDirectory = ""}, "modelDirectory must not be empty"},
      {"canary", {.variant = ""}, "variant must not be empty"},
      {"cohere", {.language = "EN"}, "language must be a lower-case ISO code such as \"en\", not \"EN\""},
      {"sensevoice", {.language = "english"}, "language must be a lower-case ISO code such as \"en\", not \"english\""},
      {"parakeet", {.variant = "v4"},
       "Parakeet has no variant \"v4\" (known: v2, v3, brisk, summit, tessel2, tdtCtc110m, tdtJa)"},
      {"parakeet", {.language = "ja"}, "Parakeet has no language \"ja\" (known: en, es, fr, de, it, pt, ro, nl, da, "
                                       "sv, fi, hu, et, lv, lt, mt, pl, cs, sk, sl, hr, bs, ru, uk, be, bg, sr, el)"},
      {"paraformer", {.variant = "fp32"}, "Paraformer has no variant \"fp32\" (known: fp16, int8)"},
      {"canary", {.variant = "q8"}, "Canary has no variant \"q8\" (known: int4, fp16, int8)"},
      {"sensevoice", {.variant = "int4"}, "SenseVoice has no variant \"int4\" (known: fp16, int8, fp32)"},
      {"cohere", {.variant = "v3"}, "Cohere has no variant \"v3\" (known: v2, v1)"},
      {"cohere", {.language = "ru"},
       "Cohere has no language \"ru\" (known: en, fr, de, es, it, pt, nl, pl, el, ar, ja, zh, vi, ko)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { SpeechRecognizerFactory::make(c.engine, c.config); }), c.message) << c.engine;
  }
  // A language the engine has no use for is ignored.
  EXPECT_NO_THROW(SpeechRecognizerFactory::make("paraformer", {.language = "en"}));
  EXPECT_NO_THROW(SpeechRecognizerFactory::make("parakeet", {.variant = "v2", .language = "de"}));
}

// Paraformer on its synthetic set: frame t of the audio carries the token's weight and id.
TEST(SpeechRecognizerFactory, ParaformerRecognizesAsItsManager) {
  TempDir folder("paraformer-factory");
  testing::writeParaformerModels(folder.path());
  testing::writeVocabularyArray(folder.path(), {"<blank>", "<s>", "</s>", "\u2581", "你", "好", "世@@", "界"});
  std::vector<float> audio = testing::silentFrames(8);
  const std::vector<std::pair<float, int>> frames{{1, 4}, {1, 5}, {1, 3}, {1, 6}, {1, 7}, {0.2f, 0}};
  for (std::size_t t = 0; t < frames.size(); ++t) {
    audio[sampleOf(static_cast<int>(t), 511)] = frames[t].first;
    if (frames[t].second != 0) audio[sampleOf(static_cast<int>(t), frames[t].second)] = 1.0f;
  }

  ParaformerManager manager(ParaformerModels::load(folder.path(), ParaformerPrecision::fp16));
  RecognitionResult expected{.text = manager.transcribe(audio)};
  for (const auto& s : manager.transcribeWithTimestamps(audio)) expected.words.push_back({s.text, s.startTime, s.endTime});
  ASSERT_EQ(expected.text, "你好 世@@界");
  ASSERT_FALSE(expected.words.empty());

  const auto recognizer = SpeechRecognizerFactory::make("paraformer", {.modelDirectory = folder.path()});
  recognizer->initialize();
  ASSERT_TRUE(recognizer->isReady());
  EXPECT_EQ(recognizer->recognize(audio), expected);
  // Without timings the words are left out, the text stays.
  const auto plain =
      SpeechRecognizerFactory::make("paraformer", {.modelDirectory = folder.path(), .variant = "int8", .timings = false});
  plain->initialize();
  EXPECT_EQ(plain->recognize(audio), RecognitionResult{.text = expected.text});
}

// SenseVoice on its synthetic set: a language tag and two words; the detected language comes out.
TEST(SpeechRecognizerFactory, SenseVoiceRecognizesAsItsManager) {
  TempDir folder("sensevoice-factory");
  testing::writeSenseVoiceModels(folder.path());
  std::vector<std::string> pieces{"<blank>", "PAD", "<|zh|>", "<|en|>", "<|ja|>", "<|EMO|>", "\u2581hello", "\u2581world"};
  while (pieces.size() < 15) pieces.push_back(std::to_string(pieces.size()));
  pieces.push_back("<|withitn|>");
  while (pieces.size() < 20) pieces.push_back(std::to_string(pieces.size()));
  testing::writeVocabularyArray(folder.path(), pieces);
  std::vector<float> audio = testing::silentFrames(60);
  for (int t = 0; t < 60; ++t) audio[sampleOf(t, 0)] = 1.0f;
  for (const auto& [frame, id] : {std::pair{3, 3}, std::pair{10, 6}, std::pair{30, 7}}) {
    audio[sampleOf(frame, 0)] = 0.0f;
    audio[sampleOf(frame, id)] = 1.0f;
  }

  SenseVoiceManager manager(SenseVoiceModels::load(folder.path(), SenseVoiceEncoderPrecision::fp16),
                            SenseVoiceConfig::defaultLanguage, SenseVoiceConfig::defaultTextNorm);
  const SenseVoiceTranscription own = manager.transcribeDetailed(audio);
  ASSERT_EQ(own.text, "hello world");
  ASSERT_TRUE(own.language);

  const auto recognizer = SpeechRecognizerFactory::make("sensevoice", {.modelDirectory = folder.path()});
  recognizer->initialize();
  EXPECT_EQ(recognizer->recognize(audio), (RecognitionResult{.text = own.text, .language = own.language}));
}

}  // namespace speech_recognizer_factory_test
}  // namespace
}  // namespace sonveil
