#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/base/system_log.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/asr/cohere/cohere_pipeline.h"
#include "sonveil/asr/cohere/testing/cohere_test_models.h"

namespace sonveil {
namespace {
namespace cohere_pipeline_test {

using coreml::DataType;
using Ids = std::vector<int64_t>;
using Language = CohereAsrConfig::Language;
using platform::testing::TempDir;
using Variant = CoherePipeline::DecoderVariant;

std::shared_ptr<const CohereMelSpectrogram> cohereFrontEnd() {
  return std::make_shared<const CohereMelSpectrogram>(
      CohereMelSpectrogram::Config{16000, 400, 160, 128, 0.0f, 8000.0f, 0.97f, 2.0f, 5.9604645e-8f, 1e-5f});
}

std::vector<float> noise(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(0.1 * std::sin(0.37 * static_cast<double>(i)));
  return samples;
}

class CaptureLog {
 public:
  CaptureLog() : sink_(std::make_shared<platform::CaptureLogSink>()), previous_(platform::setLogSink(sink_)) {}
  ~CaptureLog() { platform::setLogSink(previous_); }
  std::vector<std::string> messages(platform::LogType type) const {
    std::vector<std::string> out;
    for (const auto& entry : sink_->entries()) {
      if (entry.category == "CoherePipeline" && entry.type == type) out.push_back(entry.message);
    }
    return out;
  }

 private:
  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> previous_;
};

template <typename Action>
std::string failureOf(Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no failure)";
}

TEST(CoherePipelineLoading, ModelsAndVocabulary) {
  TempDir dir;
  testing::writeCohereModelFolder(dir.path(), testing::picking({{9, 3}}));
  CaptureLog log;
  const auto models = CoherePipeline::loadModels(dir.path(), dir.path(), dir.path(), Variant::v2,
                                                 coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.decoder->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.vocabulary.size(), 64u);
  EXPECT_EQ(models.vocabulary.at(20), "\u2581w20");
  const auto decoderPath = dir / "cohere_decoder_cache_external_v2.mlmodelc";
  EXPECT_EQ(log.messages(platform::LogType::info),
            (std::vector<std::string>{"Loading encoder from " + (dir / "cohere_encoder.mlmodelc").string(),
                                      "Loading decoder from " + decoderPath.string(),
                                      "Loaded vocabulary with 64 tokens"}));

  EXPECT_EQ(failureOf([&] { CoherePipeline::loadModels(dir.path(), dir.path(), dir.path(), Variant::v1, {}); }),
            "Model not found: Decoder not found at " + (dir / "cohere_decoder_cache_external.mlmodelc").string() +
                " (variant: v1).");
  // An encoder where the decoder should be: no cache inputs.
  std::filesystem::remove_all(decoderPath);
  testing::writeCohereEncoder(decoderPath);
  EXPECT_EQ(failureOf([&] { CoherePipeline::loadModels(dir.path(), dir.path(), dir.path(), Variant::v2, {}); }),
            "Decoding failed: Decoder at " + decoderPath.string() + " is not cache-external (missing k_cache_0).");
}

TEST(CoherePipelineLoading, VocabularyFile) {
  struct Case {
    const char* json;
    CoherePipeline::Vocabulary expected;
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"({"5": "a", "+6": "b", "-7": "c", "x8": "d", "": "e", "9 ": "f", "12a": "g", "99999999999999999999": "h"})",
       {{5, "a"}, {6, "b"}, {-7, "c"}}, nullptr},
      // Of two keys for one id the later in the file wins.
      {R"({"+5": "first", "5": "second", "05": "third"})", {{5, "third"}}, nullptr},
      {R"({"05": "first", "5": "second"})", {{5, "second"}}, nullptr},
      {R"({"1": "a", "2": 5})", {}, "Model not found: Invalid vocab.json format"},
      {R"(["a", "b"])", {}, "Model not found: Invalid vocab.json format"},
      {R"({"1": null})", {}, "Model not found: Invalid vocab.json format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TempDir dir;
    std::ofstream(dir / "vocab.json") << c.json;
    if (c.error == nullptr) {
      EXPECT_EQ(CoherePipeline::loadVocabulary(dir.path()), c.expected);
    } else {
      EXPECT_EQ(failureOf([&] { CoherePipeline::loadVocabulary(dir.path()); }), c.error);
    }
  }
  TempDir empty;
  EXPECT_THROW(CoherePipeline::loadVocabulary(empty.path()), std::system_error);
  std::ofstream(empty / "vocab.json") << "{";
  EXPECT_THROW(CoherePipeline::loadVocabulary(empty.path()), nlohmann::json::parse_error);
}

// The decoder answers, once, the encoder's feature length in hundreds: every window shows.
class CohereWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto script = testing::picking({{10, 3}});
    script.hiddenWeight[9] = 1.0f;
    script.cacheType = DataType::Float32;
    testing::writeCohereModelFolder(dir.path(), script);
    models = CoherePipeline::loadModels(dir.path(), dir.path(), dir.path(), Variant::v2, {});
  }
  TempDir dir;
  CoherePipeline::LoadedModels models;
  CoherePipeline pipeline{cohereFrontEnd()};
};

TEST_F(CohereWindows, LongAudioWindows) {
  struct Case {
    std::size_t samples;
    Ids tokens;  // one per window: its feature length in hundreds
  };
  const std::vector<Case> cases = {
      {560000, {35}},            // one pass
      {560001, {35, 5}},         // [480000, 560001): 80001 samples
      {1040000, {35, 35}},
      {1040001, {35, 35, 5}},
      {1100000, {35, 35, 8}},    // [960000, 1100000): 140000 samples
  };
  const auto audio = noise(1100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    const auto result = pipeline.transcribeLong(std::span(audio).first(c.samples), models, Language::english, 20, 1.0f, 0);
    EXPECT_EQ(result.tokenIds, c.tokens);
    EXPECT_GT(result.totalSeconds, 0.0);
    EXPECT_GE(result.totalSeconds, result.encoderSeconds + result.decoderSeconds);
  }
}

TEST_F(CohereWindows, OnePass) {
  const auto audio = noise(560001);
  {
    CaptureLog log;
    const auto result = pipeline.transcribe(audio, models, Language::english, 20, 1.0f, 0);
    EXPECT_EQ(result.tokenIds, (Ids{35}));
    EXPECT_EQ(result.text, "w35");
    EXPECT_EQ(log.messages(platform::LogType::error),
              std::vector<std::string>{"audio longer than 35 s (560001 samples); transcribing the first 35 s, use "
                                       "transcribeLong for the rest"});
  }
  // Too short for one valid frame, and just long enough.
  EXPECT_EQ(failureOf([&] { pipeline.transcribe(std::span(audio).first(159), models, Language::english, 20, 1.0f, 0); }),
            "Invalid input: Audio too short to extract mel features");
  EXPECT_EQ(pipeline.transcribe(std::span(audio).first(160), models, Language::english, 20, 1.0f, 0).tokenIds, (Ids{0}));
}

TEST_F(CohereWindows, EncoderInput) {
  CohereMelSpectrogram::Matrix mel(128, std::vector<float>(3500));
  for (std::size_t m = 0; m < 128; ++m) {
    for (std::size_t t = 0; t < 3500; ++t) mel[m][t] = static_cast<float>(m * 10000 + t);
  }
  const auto output = pipeline.runEncoder(mel, 100, *models.encoder);
  EXPECT_EQ(output.hiddenStates->shape(), (coreml::MLMultiArray::Shape{1, 438, 2}));
  EXPECT_EQ(output.hiddenStates->value({0, 0, 0}), 100.0);
  EXPECT_EQ(output.hiddenStates->value({0, 0, 1}), 50007.0) << "bin 5, frame 7";
  EXPECT_EQ(output.validFrames, 13);
  mel.pop_back();
  EXPECT_EQ(failureOf([&] { pipeline.runEncoder(mel, 100, *models.encoder); }),
            "Invalid input: Mel features must have 128 rows of 3500 frames");
}

TEST(CoherePipelineText, MergeTokenStreams) {
  struct Case {
    Ids prefix;
    Ids suffix;
    int64_t window;
    Ids expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, 32, {1, 2, 3, 4, 5, 6, 7}},
      {{1, 2, 3}, {2, 3, 9}, 32, {1, 2, 3, 2, 3, 9}},
      {{}, {4, 5}, 32, {4, 5}},
      {{4, 5}, {}, 32, {4, 5}},
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, 0, {1, 2, 3, 4, 5, 1, 2, 3, 4, 9}},
      // Two runs of four: the one ending first in the prefix's tail decides.
      {{1, 2, 3, 4, 0, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4, 9}, 32, {1, 2, 3, 4, 0, 5, 6, 7, 8, 9}},
      // Only the last `window` ids of the prefix and the first of the suffix are compared.
      {{1, 2, 3, 4, 0, 0, 0}, {0, 0, 1, 2, 3, 4, 9}, 3, {1, 2, 3, 4, 0, 0, 0, 0, 0, 1, 2, 3, 4, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoherePipeline::mergeTokenStreams(c.prefix, c.suffix, c.window, 4), c.expected);
  }
}

TEST(CoherePipelineText, TokensToText) {
  const CoherePipeline::Vocabulary vocabulary = {
      {3, "<|endoftext|>"}, {4, "hidden"}, {5, "<|pnc|>"}, {6, ""},        {10, "\u2581Hello"},
      {11, "\u2581world"},  {12, "<0xE2>"}, {13, "<0x96>"}, {14, "<0x81>"}, {15, "a"},
      {16, "<0xFF>"},       {17, "<0xZZ>"}, {18, "<0x41>"}, {19, "b"},      {20, "\t!\u2581"},
      {21, "<0x4>"},        {22, "<0x123>"}, {23, "<0xc3>"}, {24, "<0xA9>"},
  };
  struct Case {
    Ids ids;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{10, 11}, "Hello world"},
      {{3, 4, 5, 6, 99, 10}, "Hello"},          // control, unknown and empty pieces skipped
      {{12, 13, 14, 15}, "a"},                  // the bytes of "▁" before "a"
      {{15, 16}, "a\uFFFD"},                    // a lone byte that is no UTF-8
      {{17}, "<0xZZ>"},                          // not a byte piece
      {{21, 22}, "<0x4><0x123>"},
      {{18, 19}, "Ab"},                          // bytes flushed before a text piece
      {{10, 23, 24}, "Hello\u00E9"},             // lower-case hex digits
      {{10, 20}, "Hello\t!"},                    // trimmed: the space the mark became
      {{20, 10}, "!  Hello"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoherePipeline::convertTokensToText(c.ids, vocabulary), c.text);
  }
  EXPECT_EQ(CoherePipeline::parseByteFallback("<0x0a>"), std::optional<uint8_t>(10));
  EXPECT_EQ(CoherePipeline::parseByteFallback("<0xff>"), std::optional<uint8_t>(255));
  EXPECT_FALSE(CoherePipeline::parseByteFallback("<0x1G>").has_value());
  EXPECT_FALSE(CoherePipeline::parseByteFallback("[0x41]").has_value());
}

}  // namespace cohere_pipeline_test
}  // namespace
}  // namespace sonveil
