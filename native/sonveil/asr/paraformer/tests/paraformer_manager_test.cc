#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/paraformer/paraformer_model_io.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace paraformer_manager_test {

namespace fs = std::filesystem;
using coreml::DataType;
using coreml::MLMultiArray;
using platform::testing::TempDir;
using testing::sampleOf;

TEST(ParaformerCifTest, FiresAtWholeWeightsAndFlushesTheTail) {
  struct Case {
    std::vector<float> alphas;
    std::vector<std::vector<float>> embeds;
    std::vector<int> fireFrames;
  };
  const std::vector<std::vector<float>> rows = {{1, 0}, {0, 1}, {1, 1}};
  const std::vector<Case> cases = {
      // 0.4 of row 1 completes the first token, 0.2 carries; the tail fires on the 0.8 left.
      {{0.6f, 0.6f, 0.6f}, {{0.6f, 0.4f}, {0.6f, 0.8f}}, {1, 3}},
      // A running weight of exactly 1.0 fires; the tail alone does not.
      {{1.0f, 0.0f}, {{1, 0}}, {0}},
      // 0.5 left: the tail does not reach 1.0.
      {{0.2f, 0.3f}, {}, {}},
      // 0.6 left: the tail fires with the accumulator unchanged.
      {{0.3f, 0.3f}, {{0.3f, 0.3f}}, {2}},
  };
  for (const auto& c : cases) {
    const std::vector<std::vector<float>> used(rows.begin(), rows.begin() + static_cast<long>(c.alphas.size()));
    const auto result = ParaformerCif::integrateAndFireWithFireFrames(used, c.alphas);
    EXPECT_EQ(result.fireFrames, c.fireFrames) << c.alphas.size();
    ASSERT_EQ(result.embeds.size(), c.embeds.size());
    for (std::size_t k = 0; k < c.embeds.size(); ++k) {
      for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(result.embeds[k][j], c.embeds[k][j], 1e-6) << k << "," << j;
    }
  }
  EXPECT_TRUE(ParaformerCif::integrateAndFireWithFireFrames({}, {}).embeds.empty());
}

TEST(ParaformerTextTest, PiecesBecomeText) {
  const CtcVocabulary vocabulary = {{0, "<blank>"}, {1, "<s>"}, {2, "</s>"}, {3, "\u2581"},
                                    {4, "你"},      {5, "好@@"}, {6, "\u2581世"}};
  struct Case {
    std::vector<int> ids;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{3, 4, 3, 5, 1, 6, 3}, "你 好@@ 世"},
      {{1, 4, 2, 0, 4, 99}, "你你"},
      {{3, 3}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParaformerModelIO::decodeText(c.ids, vocabulary), c.text);
}

TEST(ParaformerInputsTest, EncoderAndDecoderInputsArePaddedToTheirFixedSizes) {
  for (DataType type : {DataType::Float32, DataType::Float16}) {
    auto features = MLMultiArray::make({1, 200, 560}, type);
    for (int64_t i = 0; i < features->count(); ++i) features->setValue(i, static_cast<double>(i % 7 + 1));
    const auto provider = ParaformerModelIO::encoderInputs(*features, 200, ParaformerConfig::pickEncoderBucket(200));
    const auto speech = provider.multiArray("speech");
    ASSERT_EQ(speech->shape(), (MLMultiArray::Shape{1, 256, 560}));
    EXPECT_EQ(speech->dataType(), DataType::Float32);
    for (int64_t i = 0; i < 200 * 560; i += 97) EXPECT_EQ(speech->value(i), static_cast<double>(i % 7 + 1));
    for (int64_t i = 200 * 560; i < 256 * 560; i += 101) EXPECT_EQ(speech->value(i), 0.0);
    EXPECT_EQ(provider.multiArray("speech_lengths")->value(0), 200.0);
    EXPECT_EQ(provider.multiArray("speech_lengths")->dataType(), DataType::Int32);
  }

  const std::vector<std::vector<float>> rows(3, std::vector<float>(512, 2.0f));
  const std::vector<std::vector<float>> embeds = {std::vector<float>(512, 3.0f), std::vector<float>(600, 4.0f)};
  const auto provider = ParaformerModelIO::decoderInputs(rows, 3, embeds, 2);
  const auto enc = provider.multiArray("enc");
  const auto ac = provider.multiArray("ac");
  ASSERT_EQ(enc->shape(), (MLMultiArray::Shape{1, 512, 512}));
  ASSERT_EQ(ac->shape(), (MLMultiArray::Shape{1, 128, 512}));
  EXPECT_EQ(enc->value({0, 2, 511}), 2.0);
  EXPECT_EQ(enc->value({0, 3, 0}), 0.0);
  EXPECT_EQ(ac->value({0, 1, 511}), 4.0);
  EXPECT_EQ(ac->value({0, 2, 0}), 0.0);
  EXPECT_EQ(provider.multiArray("elen")->value(0), 3.0);
  EXPECT_EQ(provider.multiArray("tn")->value(0), 2.0);
}

// Vocabulary of the synthetic set: ids 8…15 spell "a"…"h".
std::vector<std::string> testPieces() {
  std::vector<std::string> pieces = {"<blank>", "<s>", "</s>", "\u2581", "你", "好", "世@@", "界"};
  for (char c = 'a'; c <= 'h'; ++c) pieces.emplace_back(1, c);
  return pieces;
}

// Frame t gets weight alphas[t] and a peak on column ids[t] (none for id 0).
std::vector<float> framesFor(const std::vector<float>& alphas, const std::vector<int>& ids, int frames) {
  std::vector<float> audio = testing::silentFrames(frames);
  for (std::size_t t = 0; t < alphas.size(); ++t) {
    audio[sampleOf(static_cast<int>(t), 511)] = alphas[t];
    if (ids[t] != 0) audio[sampleOf(static_cast<int>(t), ids[t])] = 1.0f;
  }
  return audio;
}

class ParaformerPipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("paraformer");
    testing::writeParaformerModels(folder_->path());
    testing::writeVocabularyArray(folder_->path(), testPieces());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static ParaformerManager manager(ParaformerPrecision precision = ParaformerPrecision::fp16) {
    return ParaformerManager(ParaformerModels::load(folder_->path(), precision));
  }
  static TempDir* folder_;
};
TempDir* ParaformerPipelineTest::folder_ = nullptr;

TEST_F(ParaformerPipelineTest, TranscribesTokenPerFire) {
  const std::vector<float> audio = framesFor({1, 1, 1, 1, 1, 0.2f}, {4, 5, 3, 6, 7, 9}, 8);
  for (ParaformerPrecision precision : ParaformerPrecision::allCases()) {
    ParaformerManager recognizer = manager(precision);
    EXPECT_EQ(recognizer.transcribe(audio), "你好 世@@界") << precision.rawValue();
  }
  // Weights that never reach a token give no text.
  ParaformerManager recognizer = manager();
  EXPECT_EQ(recognizer.transcribe(framesFor({0.2f, 0.3f}, {4, 5}, 2)), "");
}

TEST_F(ParaformerPipelineTest, LongAudioKeepsTheFirst512FramesWithAWarning) {
  std::vector<float> audio = framesFor({1}, {8}, 600);
  audio[sampleOf(511, 511)] = 1.0f;
  audio[sampleOf(511, 9)] = 1.0f;
  audio[sampleOf(550, 511)] = 1.0f;
  audio[sampleOf(550, 10)] = 1.0f;
  testing::LogCapture log;
  ParaformerManager recognizer = manager();
  EXPECT_EQ(recognizer.transcribe(audio), "ab");
  EXPECT_EQ(log.lines("ParaformerManager"),
            std::vector<std::string>{"audio too long (600 frames); truncating to 512"});
}

TEST_F(ParaformerPipelineTest, DecodesAtMost128Tokens) {
  std::vector<float> alphas(130, 1.0f);
  std::vector<int> ids(130);
  std::string expected;
  for (int t = 0; t < 130; ++t) {
    ids[static_cast<std::size_t>(t)] = 8 + t % 8;
    if (t < 128) expected.push_back(static_cast<char>('a' + t % 8));
  }
  ParaformerManager recognizer = manager();
  EXPECT_EQ(recognizer.transcribe(framesFor(alphas, ids, 130)), expected);
}

TEST_F(ParaformerPipelineTest, MissingOutputsNameTheModel) {
  struct Case {
    std::string replaced;
    std::function<void(const fs::path&)> write;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ParaformerPreprocessor", [](const fs::path& dir) { testing::writeFramingPreprocessor(dir, "ParaformerPreprocessor", false, "feats"); },
       "Paraformer preprocessor produced no `features`"},
      {"ParaformerEncoder",
       [](const fs::path& dir) { testing::writeParaformerEncoder(dir / "ParaformerEncoder.mlmodelc", false, false, "out"); },
       "Paraformer encoder produced no `enc_out`"},
      {"ParaformerCifAlphas",
       [](const fs::path& dir) { testing::writeParaformerCifAlphas(dir / "ParaformerCifAlphas.mlmodelc", "weights"); },
       "Paraformer CifAlphas produced no `alphas`"},
      {"ParaformerDecoder",
       [](const fs::path& dir) { testing::writeParaformerDecoder(dir / "ParaformerDecoder.mlmodelc", 16, "scores"); },
       "Paraformer decoder produced no `logits`"},
  };
  const std::vector<float> audio = framesFor({1}, {8}, 2);
  for (const auto& c : cases) {
    TempDir copy;
    fs::copy(folder_->path(), copy.path(), fs::copy_options::recursive);
    fs::remove_all(copy.path() / (c.replaced + ".mlmodelc"));
    c.write(copy.path());
    ParaformerManager recognizer(ParaformerModels::load(copy.path(), ParaformerPrecision::fp16));
    try {
      recognizer.transcribe(audio);
      ADD_FAILURE() << c.replaced << " did not fail";
    } catch (const ASRError& e) {
      EXPECT_EQ(e.errorCase(), ASRError::Case::processingFailed);
      EXPECT_EQ(std::string(e.what()), ASRError::processingFailed(c.message).what());
    }
  }
}

}  // namespace paraformer_manager_test
}  // namespace
}  // namespace sonveil
