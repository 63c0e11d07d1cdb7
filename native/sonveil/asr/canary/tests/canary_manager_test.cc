#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/canary/canary_manager.h"
#include "sonveil/asr/canary/testing/canary_test_models.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace canary_manager_test {

namespace fs = std::filesystem;
using coreml::DataType;
using coreml::MLMultiArray;
using platform::testing::TempDir;
using Ids = std::vector<int64_t>;

TEST(CanaryWindowsTest, FifteenSecondWindowsEveryTwelveSeconds) {
  using Ranges = std::vector<std::pair<int64_t, int64_t>>;
  const std::vector<std::pair<int64_t, Ranges>> cases = {
      {0, {{0, 0}}},
      {240000, {{0, 240000}}},
      {240001, {{0, 240000}, {192000, 240001}}},
      {432000, {{0, 240000}, {192000, 432000}}},
      {432001, {{0, 240000}, {192000, 432000}, {384000, 432001}}},
  };
  for (const auto& [samples, ranges] : cases) EXPECT_EQ(CanaryManager::windows(samples), ranges) << samples;
}

TEST(CanaryWindowsTest, TokenStreamsJoinOnTheirLongestCommonRun) {
  struct Case {
    Ids prefix, suffix, merged;
  };
  const std::vector<Case> cases = {
      {{1, 2, 5, 6, 7, 8}, {6, 7, 8, 9, 10}, {1, 2, 5, 6, 7, 8, 6, 7, 8, 9, 10}},  // run of 3: too short
      {{1, 2, 5, 6, 7, 8}, {5, 6, 7, 8, 9}, {1, 2, 5, 6, 7, 8, 9}},
      {{5, 6, 7, 8, 1}, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 1, 9}},  // the prefix's token after the run stays
      // Equal runs: the one ending first in the prefix decides.
      {{1, 2, 3, 4, 9, 5, 6, 7, 8}, {5, 6, 7, 8, 0, 1, 2, 3, 4, 10}, {1, 2, 3, 4, 9, 5, 6, 7, 8, 10}},
      {{}, {4, 5}, {4, 5}},
      {{4, 5}, {}, {4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(CanaryManager::mergeTokenStreams(c.prefix, c.suffix, 32, 4), c.merged);
}

TEST(CanaryWindowsTest, ArgmaxTakesTheFirstOfEqualMaxima) {
  const auto array = [](DataType type, const std::vector<float>& values) {
    auto a = MLMultiArray::make({1, static_cast<int64_t>(values.size())}, type);
    for (std::size_t i = 0; i < values.size(); ++i) a->setValue(static_cast<int64_t>(i), values[i]);
    return a;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (DataType type : {DataType::Float32, DataType::Float16, DataType::Float64}) {
    EXPECT_EQ(CanaryManager::argmax(*array(type, {0.5f, 0.9f, 0.9f})), 1);
    EXPECT_EQ(CanaryManager::argmax(*array(type, {nan, 0.1f, nan, 0.2f})), 3);
    EXPECT_EQ(CanaryManager::argmax(*array(type, {-inf, -inf})), 0);
  }
}

TEST(CanaryWindowsTest, DecoderContextTransposesAndAlwaysKeepsFrameZero) {
  // A padded hidden-major layout: strides are read, not assumed.
  auto encoder = MLMultiArray::make({1, 1024, 190}, DataType::Float32, {1024 * 200, 200, 1});
  encoder->setValue(MLMultiArray::Shape{0, 5, 7}, 3.5);
  encoder->setValue(MLMultiArray::Shape{0, 1023, 187}, -2.0);
  for (const auto& [length, unmasked] : std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {-4, 1}, {50, 50}, {400, 188}}) {
    const auto [embeddings, mask] = CanaryManager::makeDecoderContext(*encoder, length);
    EXPECT_EQ(embeddings->value(MLMultiArray::Shape{0, 7, 5}), 3.5);
    EXPECT_EQ(embeddings->value(MLMultiArray::Shape{0, 187, 1023}), -2.0);
    EXPECT_EQ(mask->value(unmasked - 1), 1.0) << length;
    if (unmasked < 188) {
      EXPECT_EQ(mask->value(unmasked), 0.0) << length;
    }
  }
  const auto small = MLMultiArray::make({1, 1024, 187}, DataType::Float32);
  EXPECT_THROW(CanaryManager::makeDecoderContext(*small, 10), ASRError);
}

const std::map<int64_t, std::string> kPieces = {
    {100, "\u2581Hello"}, {101, ","}, {102, "\u2581world"}, {103, "<|en|>"}, {104, "<|pnc|>"}, {105, "\u2581"}};

class CanaryPipelineTest : public ::testing::Test {
 protected:
  void write(const std::map<int32_t, int32_t>& next) {
    testing::writeCanaryModels(folder_.path(), "EncoderInt4", "DecoderInt4", next, kPieces);
  }
  CanaryManager manager(const std::vector<int32_t>& prompt = {16053, 7, 4, 16, 64, 64, 5, 9, 11, 13}) {
    return CanaryManager(CanaryModels::load(folder_.path(), CanaryPrecision::int4), prompt);
  }
  TempDir folder_{"canary"};
};

TEST_F(CanaryPipelineTest, TranscribesEachWindowAndJoinsThem) {
  write({{13, 103}, {103, 100}, {100, 101}, {101, 102}, {102, 104}});
  CanaryManager recognizer = manager();
  EXPECT_EQ(recognizer.detokenize({103, 104}), "");
  EXPECT_EQ(recognizer.detokenize({105, 100, 101, 102, 105}), "Hello, world");
  EXPECT_EQ(recognizer.transcribe(std::vector<float>(16000, 0.1f)), "Hello, world");
  // Two windows with the same five tokens: the second one's stream lies wholly in the overlap.
  EXPECT_EQ(recognizer.transcribe(std::vector<float>(240001, 0.1f)), "Hello, world");
  // An empty window runs like any other.
  EXPECT_EQ(recognizer.transcribe(std::vector<float>{}), "Hello, world");
}

TEST_F(CanaryPipelineTest, DecodingStopsAtTheEndTokenOrTheSequenceLength) {
  write({{13, 3}});
  EXPECT_EQ(manager().transcribe(std::vector<float>(1600, 0.0f)), "");

  std::map<int32_t, int32_t> counting;
  for (int32_t id = 13; id < 200; ++id) counting[id] = id + 1;
  testing::writeCanaryDecoder(folder_.path() / "DecoderInt4.mlmodelc", counting, 64);
  std::map<int64_t, std::string> pieces;
  for (int64_t id = 14; id < 200; ++id) pieces[id] = "\u2581t" + std::to_string(id);
  testing::writeCanaryModels(folder_.path(), "EncoderInt4", "DecoderInt4", {}, pieces);
  testing::writeCanaryDecoder(folder_.path() / "DecoderInt4.mlmodelc", counting, 64);
  CanaryManager recognizer = manager();
  EXPECT_EQ(CanaryManager::decoderSequenceLength(*recognizer.models().decoder), 64);
  const std::string text = recognizer.transcribe(std::vector<float>(1600, 0.0f));
  EXPECT_TRUE(text.starts_with("t14 t15 ")) << text;
  EXPECT_TRUE(text.ends_with(" t67")) << text;  // 54 tokens after the ten-token prompt

  // A prompt that fills the sequence leaves no room for tokens; an empty one is refused.
  EXPECT_EQ(manager(std::vector<int32_t>(64, 13)).transcribe(std::vector<float>(1600, 0.0f)), "");
  EXPECT_THROW(manager({}).transcribe(std::vector<float>(1600, 0.0f)), ASRError);
}

TEST_F(CanaryPipelineTest, MissingOutputsNameTheModel) {
  write({{13, 100}});
  struct Case {
    std::function<void(const fs::path&)> replace;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](const fs::path& dir) { testing::writeCanaryPreprocessor(dir / "Preprocessor.mlmodelc", {.processed = "mel"}); },
       "Canary preprocessor produced no `processed`"},
      {[](const fs::path& dir) {
         testing::writeCanaryPreprocessor(dir / "Preprocessor.mlmodelc", {.processedLength = "mel_length"});
       },
       "Canary preprocessor produced no `processed`"},
      {[](const fs::path& dir) { testing::writeCanaryEncoder(dir / "EncoderInt4.mlmodelc", {.encoder = "hidden"}); },
       "Canary encoder produced no `encoder`"},
      {[](const fs::path& dir) {
         testing::writeCanaryDecoder(dir / "DecoderInt4.mlmodelc", {{13, 100}}, 128, {.decoder = "states"});
       },
       "Canary decoder produced no `decoder`"},
      {[](const fs::path& dir) { testing::writeCanaryProjection(dir / "Projection.mlmodelc", {.logits = "scores"}); },
       "Canary projection produced no `logits`"},
  };
  for (const auto& c : cases) {
    write({{13, 100}});
    c.replace(folder_.path());
    CanaryManager recognizer = manager();
    try {
      recognizer.transcribe(std::vector<float>(1600, 0.0f));
      ADD_FAILURE() << c.message;
    } catch (const ASRError& e) {
      EXPECT_EQ(std::string(e.what()), ASRError::processingFailed(c.message).what());
    }
  }
}

}  // namespace canary_manager_test
}  // namespace
}  // namespace sonveil
