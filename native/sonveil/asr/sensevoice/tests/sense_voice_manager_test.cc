#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/sensevoice/sense_voice_manager.h"
#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace sense_voice_manager_test {

namespace fs = std::filesystem;
using coreml::MLMultiArray;
using platform::testing::TempDir;
using testing::sampleOf;

TEST(SenseVoiceDecodingTest, GreedyCollapseKeepsRepeatsSplitByBlanks) {
  EXPECT_EQ(SenseVoiceManager::collapse({5, 5, 0, 5, 7, 7}), (std::vector<int64_t>{5, 5, 7}));
  EXPECT_EQ(SenseVoiceManager::collapse({0, 0, 0}), (std::vector<int64_t>{}));
  EXPECT_EQ(SenseVoiceManager::collapse({3, 4, 4, 3}), (std::vector<int64_t>{3, 4, 3}));
}

TEST(SenseVoiceDecodingTest, TagsAreLiftedOutOfTheText) {
  struct Case {
    std::string raw;
    SenseVoiceTranscription expected;
  };
  const std::vector<Case> cases = {
      {"<|HAPPY|><|en|><|Speech|><|withitn|>Hello there.",
       {"Hello there.", "en", {"HAPPY", "en", "Speech", "withitn"}}},
      {"<|Speech|><|woitn|> 你好", {"你好", "Speech", {"Speech", "woitn"}}},
      {"a <||> b<|nospeech|>", {"a  b", "nospeech", {"", "nospeech"}}},
      {"plain words", {"plain words", std::nullopt, {}}},
      {"", {"", std::nullopt, {}}},
      {"<|a|b|> x", {"<|a|b|> x", std::nullopt, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SenseVoiceManager::splitTags(c.raw), c.expected) << c.raw;
}

TEST(SenseVoiceDecodingTest, EncoderInputsCarryTheIdsAndPadding) {
  auto features = MLMultiArray::make({1, 100, 560}, coreml::DataType::Float32);
  for (int64_t i = 0; i < features->count(); ++i) features->setValue(i, 1.0);
  const auto provider = SenseVoiceManager::encoderInputs(*features, 100, SenseVoiceConfig::pickBucket(100), 3, 14);
  const auto speech = provider.multiArray("speech");
  ASSERT_EQ(speech->shape(), (MLMultiArray::Shape{1, 128, 560}));
  EXPECT_EQ(speech->value(100 * 560 - 1), 1.0);
  EXPECT_EQ(speech->value(100 * 560), 0.0);
  EXPECT_EQ(provider.multiArray("speech_lengths")->value(0), 100.0);
  EXPECT_EQ(provider.multiArray("language")->value(0), 3.0);
  EXPECT_EQ(provider.multiArray("textnorm")->value(0), 14.0);
}

// Ids: 0 blank, 1 "PAD" (what padding frames decode to), 2…5 language tags, 6 "▁hello",
// 7 "▁world", 14 and 15 text-normalisation tags.
std::vector<std::string> testPieces() {
  std::vector<std::string> pieces = {"<blank>",  "PAD",         "<|zh|>",     "<|en|>",     "<|ja|>",
                                     "<|EMO|>",  "\u2581hello", "\u2581world"};
  while (pieces.size() < 14) pieces.push_back(std::to_string(pieces.size()));
  pieces.push_back("<|woitn|>");
  pieces.push_back("<|withitn|>");
  while (pieces.size() < 20) pieces.push_back(std::to_string(pieces.size()));
  return pieces;
}

// Every frame blank unless given a token.
std::vector<float> framesWith(int frames, const std::vector<std::pair<int, int>>& tokens) {
  std::vector<float> audio = testing::silentFrames(frames);
  for (int t = 0; t < frames; ++t) audio[sampleOf(t, 0)] = 1.0f;
  for (const auto& [frame, id] : tokens) {
    audio[sampleOf(frame, 0)] = 0.0f;
    audio[sampleOf(frame, id)] = 1.0f;
  }
  return audio;
}

class SenseVoicePipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("sensevoice");
    testing::writeSenseVoiceModels(folder_->path());
    testing::writeVocabularyArray(folder_->path(), testPieces());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static SenseVoiceManager manager(int32_t language = 0, int32_t textNorm = 15) {
    return SenseVoiceManager(SenseVoiceModels::load(folder_->path(), SenseVoiceEncoderPrecision::fp16), language,
                             textNorm);
  }
  static TempDir* folder_;
};
TempDir* SenseVoicePipelineTest::folder_ = nullptr;

TEST_F(SenseVoicePipelineTest, LanguageAndTextNormReachTheEncoder) {
  const std::vector<float> audio = framesWith(100, {{10, 6}, {11, 6}, {40, 7}});
  SenseVoiceManager defaults = manager();
  const SenseVoiceTranscription plain = defaults.transcribeDetailed(audio);
  EXPECT_EQ(plain, (SenseVoiceTranscription{"hello world", "withitn", {"withitn"}}));
  // Padding frames past the 104 valid positions would decode as "PAD".
  EXPECT_EQ(defaults.transcribe(audio), "hello world");

  SenseVoiceManager japanese = manager(4, 14);
  EXPECT_EQ(japanese.transcribeDetailed(audio), (SenseVoiceTranscription{"hello world", "ja", {"ja", "woitn"}}));
}

TEST_F(SenseVoicePipelineTest, LongAudioKeepsTheFirst1800FramesWithAWarning) {
  const std::vector<float> audio = framesWith(2000, {{5, 6}, {1799, 7}, {1900, 6}});
  testing::LogCapture log;
  SenseVoiceManager recognizer = manager(3, 14);
  EXPECT_EQ(recognizer.transcribeDetailed(audio), (SenseVoiceTranscription{"hello world", "en", {"en", "woitn"}}));
  EXPECT_EQ(log.lines("SenseVoiceManager"),
            std::vector<std::string>{"Audio exceeds max length; truncating 2000 \u2192 1800 frames"});
}

TEST_F(SenseVoicePipelineTest, MissingOutputsNameTheModel) {
  const std::vector<float> audio = framesWith(4, {});
  for (const bool preprocessor : {true, false}) {
    TempDir copy;
    fs::copy(folder_->path(), copy.path(), fs::copy_options::recursive);
    if (preprocessor) {
      fs::remove_all(copy.path() / "SenseVoicePreprocessor.mlmodelc");
      testing::writeFramingPreprocessor(copy.path(), "SenseVoicePreprocessor", false, "feats");
    } else {
      fs::remove_all(copy.path() / "SenseVoiceSmall.mlmodelc");
      testing::writeSenseVoiceEncoder(copy.path() / "SenseVoiceSmall.mlmodelc", 20, false, "logits");
    }
    SenseVoiceManager recognizer(SenseVoiceModels::load(copy.path(), SenseVoiceEncoderPrecision::fp16), 0, 15);
    const std::string expected = preprocessor ? "SenseVoice preprocessor produced no `features`"
                                              : "SenseVoice encoder produced no `ctc_logits`";
    try {
      recognizer.transcribe(audio);
      ADD_FAILURE() << expected;
    } catch (const ASRError& e) {
      EXPECT_EQ(std::string(e.what()), ASRError::processingFailed(expected).what());
    }
  }
}

}  // namespace sense_voice_manager_test
}  // namespace
}  // namespace sonveil
