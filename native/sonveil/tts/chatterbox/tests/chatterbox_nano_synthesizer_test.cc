#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_synthesizer.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_nano_synthesizer_test {

using testing::TransformerContract;
using testing::TransformerScript;
using Capacity = ChatterboxNanoOutputCapacity;
using Table = ChatterboxTables::Table;

Table pattern(int64_t salt, int64_t rows, int64_t cols) {
  Table t{rows, cols, std::vector<float>(static_cast<size_t>(rows * cols))};
  for (int64_t i = 0; i < rows * cols; ++i) t.values[static_cast<size_t>(i)] = testing::tableValue(salt, i / cols, i % cols);
  return t;
}

// Tokenizer, tables (a text table as large as the test vocabulary needs), voices, flows and
// vocoders are shared; each test writes the two scripted transformer models it needs.
class ChatterboxNanoSynthesizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    const auto& d = dir_->path();
    testing::writeNanoTokenizer(d);
    testing::writeCopyFlow(d / "flow500.mlmodelc", 500);
    testing::writeSumVocoder(d / "hift1000.mlmodelc", 1000);
    testing::writeCopyFlow(d / "flow1000.mlmodelc", 1000);
    testing::writeSumVocoder(d / "hift2000.mlmodelc", 2000);
    base_ = new ChatterboxNanoModels();
    base_->tokenizer = std::make_shared<ChatterboxNanoTokenizer>(d / "tokenizer/vocab.json", d / "tokenizer/merges.txt",
                                                                 d / "tokenizer/added_tokens.json");
    base_->tables = std::make_shared<ChatterboxTables::Nano>(ChatterboxTables::Nano{pattern(1, 96, 768), pattern(2, 6563, 768)});
    base_->voice = voice(10);
    base_->flow = coreml::MLModel::load(d / "flow500.mlmodelc");
    base_->vocoder = coreml::MLModel::load(d / "hift1000.mlmodelc");
  }
  static void TearDownTestSuite() {
    delete base_;
    delete dir_;
  }

  static std::shared_ptr<ChatterboxTables::Voice> voice(int promptTokens) {
    return std::make_shared<ChatterboxTables::Voice>(ChatterboxTables::Voice{
        pattern(5, 34, 768), std::vector<int32_t>(static_cast<size_t>(promptTokens), 9),
        pattern(6, 2 * promptTokens, 80), std::vector<float>(192, 0.5f)});
  }

  ChatterboxNanoModels models(const std::vector<int32_t>& tokens, int64_t L) {
    static int counter = 0;
    const auto folder = dir_->path() / std::string("t").append(std::to_string(counter++));
    TransformerScript script;
    script.tokens = testing::tokenScript(TransformerContract::nano(), L, tokens);
    testing::writeScriptedPrefill(folder / "prefill.mlmodelc", TransformerContract::nano(), script);
    testing::writeScriptedDecode(folder / "decode.mlmodelc", TransformerContract::nano(), script);
    ChatterboxNanoModels m = *base_;
    m.prefill = coreml::MLModel::load(folder / "prefill.mlmodelc");
    m.decode = coreml::MLModel::load(folder / "decode.mlmodelc");
    return m;
  }

  static ChatterboxNanoSynthesizer::Result run(const ChatterboxNanoModels& m, const std::string& text,
                                               uint64_t seed = 7) {
    return ChatterboxNanoSynthesizer(m).synthesize(text, 0.8f, 1000, 0.95f, 1.2f, seed);
  }

  static std::string failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const ChatterboxError& e) {
      return e.description();
    }
    return "";
  }

  static testing::ScratchDir* dir_;
  static ChatterboxNanoModels* base_;
};

testing::ScratchDir* ChatterboxNanoSynthesizerTest::dir_ = nullptr;
ChatterboxNanoModels* ChatterboxNanoSynthesizerTest::base_ = nullptr;

// "a" reads as "A." (two ids): L = 34 + 2 + 1 = 37.
constexpr int64_t kShortL = 37;

TEST_F(ChatterboxNanoSynthesizerTest, KeepsSpeechTokensAddsSilenceAndRampsIn) {
  // 6561 counts as a step but is no speech.
  const auto m = models({10, 6561, 11, 12, 6562}, kShortL);
  const auto result = run(m, "a");
  EXPECT_EQ(result.decodeSteps, 5);
  EXPECT_EQ(result.speechTokenCount, 6);  // three generated and three silence tokens

  // The vocoder sums its noise rows; the noise follows 5 token draws, 80 x 2 x 16 flow draws
  // and 8 phases.
  const auto expected = testing::expectedSumVocoderAudio(7, 5, 80 * 2 * 16, 1000, 12 * 480);
  ASSERT_EQ(result.samples.size(), expected.size());
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;
  for (size_t i = 480; i < expected.size(); ++i) ASSERT_NEAR(result.samples[i], expected[i], 1e-4) << i;
  EXPECT_EQ(run(m, "a").samples, result.samples);
}

TEST_F(ChatterboxNanoSynthesizerTest, SeedDrivesTokensAndNoise) {
  std::vector<int32_t> flat(8, 6563);  // free sampling, then the stop
  flat.push_back(6562);
  const auto m = models(flat, kShortL);
  const auto first = run(m, "a", 1);
  const auto other = run(m, "a", 2);
  EXPECT_NE(first.samples, other.samples);
}

TEST_F(ChatterboxNanoSynthesizerTest, LimitsOfTextAndGeneration) {
  // 476 letters and a full stop: 477 ids fill the window exactly; a first stop then ends it.
  const auto stopFirst = models({6562}, 512);
  EXPECT_EQ(failure([&] { run(stopFirst, std::string(476, 'a')); }),
            "Chatterbox synthesis failed: no speech tokens generated");
  EXPECT_EQ(failure([&] { run(stopFirst, std::string(477, 'a')); }), ChatterboxError::textTooLong(478, 477).description());

  // 150 prompt tokens leave a budget of 347: the 348th speech token fails.
  std::vector<int32_t> many;
  for (int j = 0; j < 400; ++j) many.push_back(1 + j % 50);
  auto budget = models(many, kShortL);
  budget.voice = voice(150);
  EXPECT_EQ(failure([&] { run(budget, "a"); }), ChatterboxError::generationTooLong(348, 347).description());
  budget.voice = voice(497);
  EXPECT_EQ(failure([&] { run(budget, "a"); }), ChatterboxError::generationTooLong(1, 0).description());
}

TEST_F(ChatterboxNanoSynthesizerTest, WithoutAStopGenerationEndsAfterAThousandSteps) {
  std::vector<int32_t> tokens{5, 6, 7};
  tokens.resize(1100, 6561);
  auto m = models(tokens, kShortL);
  m.capacity = Capacity::extended;
  m.flow = coreml::MLModel::load(dir_->path() / "flow1000.mlmodelc");
  m.vocoder = coreml::MLModel::load(dir_->path() / "hift2000.mlmodelc");
  const auto result = run(m, "a");
  EXPECT_EQ(result.decodeSteps, 1000);
  EXPECT_EQ(result.speechTokenCount, 6);
  EXPECT_EQ(result.samples.size(), 12u * 480u);
}

}  // namespace chatterbox_nano_synthesizer_test
}  // namespace
}  // namespace sonveil
