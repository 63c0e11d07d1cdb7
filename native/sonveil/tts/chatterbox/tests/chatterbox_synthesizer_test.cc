#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesizer.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_synthesizer_test {

namespace Names = ModelNames::Chatterbox;
using testing::TransformerContract;
using testing::TransformerScript;

// Tables, tokenizer, voices, flow and vocoder are shared by every test; each test writes the
// two scripted transformer models it needs.
class ChatterboxSynthesizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    const auto& d = dir_->path();
    testing::writeBinary(d / "tables.safetensors", testing::multilingualTablesBytes());
    testing::writeBinary(d / "voice.safetensors", testing::voiceBytes());
    testing::writeBinary(d / "voice150.safetensors",
                         testing::voiceBytes({.promptTokens = std::vector<int32_t>(150, 7)}));
    testing::writeBinary(d / "tokenizer.json", testing::multilingualTokenizerJson());
    testing::writeCopyFlow(d / "flow.mlmodelc", 500);
    testing::writeSumVocoder(d / "vocoder.mlmodelc", 1000);
    base_ = new ChatterboxModels();
    base_->tokenizer = std::make_shared<ChatterboxTokenizer>(d / "tokenizer.json");
    base_->tables = std::make_shared<ChatterboxTables>(ChatterboxTables::load(d / "tables.safetensors"));
    base_->voice = std::make_shared<ChatterboxTables::Voice>(ChatterboxTables::loadVoice(d / "voice.safetensors"));
    base_->flow = coreml::MLModel::load(d / "flow.mlmodelc");
    base_->vocoder = coreml::MLModel::load(d / "vocoder.mlmodelc");
  }
  static void TearDownTestSuite() {
    delete base_;
    delete dir_;
  }

  // The model set with transformers following `script` (and the 150-token voice if asked).
  ChatterboxModels models(const TransformerScript& script, bool longVoice = false) {
    static int counter = 0;
    const auto folder = dir_->path() / std::string("t").append(std::to_string(counter++));
    const auto contract = TransformerContract::multilingual();
    testing::writeScriptedPrefill(folder / "prefill.mlmodelc", contract, script);
    testing::writeScriptedDecode(folder / "decode.mlmodelc", contract, script);
    ChatterboxModels m = *base_;
    m.prefill = coreml::MLModel::load(folder / "prefill.mlmodelc");
    m.decode = coreml::MLModel::load(folder / "decode.mlmodelc");
    if (longVoice) {
      m.voice = std::make_shared<ChatterboxTables::Voice>(
          ChatterboxTables::loadVoice(dir_->path() / "voice150.safetensors"));
    }
    return m;
  }

  static ChatterboxSynthesizer::Result run(const ChatterboxModels& m, const std::string& text, uint64_t seed = 7,
                                           const std::string& language = "en") {
    return ChatterboxSynthesizer(m).synthesize(text, language, 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, seed);
  }

  // n distinct-neighbour speech tokens, then the stop token.
  static std::vector<int32_t> speechThenStop(int n) {
    std::vector<int32_t> t;
    for (int j = 0; j < n; ++j) t.push_back(1 + j % 100);
    t.push_back(6562);
    return t;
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
  static ChatterboxModels* base_;
};

testing::ScratchDir* ChatterboxSynthesizerTest::dir_ = nullptr;
ChatterboxModels* ChatterboxSynthesizerTest::base_ = nullptr;

// "a" reads as [255, [en], a, ., 0]: five ids, L = 34 + 5 + 2 = 41.
constexpr int64_t kShortL = 41;

TEST_F(ChatterboxSynthesizerTest, SpeaksScriptedTokensWithSeededNoise) {
  TransformerScript script;
  script.tokens = testing::tokenScript(TransformerContract::multilingual(), kShortL, speechThenStop(20));
  const auto m = models(script);
  const auto result = run(m, "a", 7, "EN");
  EXPECT_EQ(result.speechTokenCount, 20);
  EXPECT_EQ(result.decodeSteps, 21);
  EXPECT_GT(result.prefillSeconds, 0);
  EXPECT_GT(result.vocoderSeconds, 0);

  // The vocoder sums its nine noise rows; the noise follows 21 token draws, 80 x 60 flow draws
  // and 8 phases.
  const auto expected = testing::expectedSumVocoderAudio(7, 21, 80 * 2 * 30, 1000, 40 * 480);
  ASSERT_EQ(result.samples.size(), expected.size());
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;
  for (size_t i = 480; i < expected.size(); ++i) ASSERT_NEAR(result.samples[i], expected[i], 1e-4) << i;

  EXPECT_EQ(run(m, "a", 7, "en").samples, result.samples);
}

TEST_F(ChatterboxSynthesizerTest, SeedDrivesTheSampledTokens) {
  TransformerScript script;
  std::vector<int32_t> flat(12, 8194);  // free sampling, then the stop
  flat.push_back(6562);
  script.tokens = testing::tokenScript(TransformerContract::multilingual(), kShortL, flat);
  const auto m = models(script);
  const auto first = run(m, "a", 1);
  const auto other = run(m, "a", 2);
  EXPECT_NE(first.samples, other.samples);
  EXPECT_NE(first.speechTokenCount, 0);
}

TEST_F(ChatterboxSynthesizerTest, RefusalsBeforeAndAfterGeneration) {
  TransformerScript stopFirst;
  stopFirst.tokens = testing::tokenScript(TransformerContract::multilingual(), kShortL, {6562});
  const auto m = models(stopFirst);
  EXPECT_EQ(failure([&] { run(m, "a"); }), "Chatterbox synthesis failed: no speech tokens generated");
  EXPECT_EQ(failure([&] { run(m, "a", 7, "zh"); }),
            ChatterboxError::unsupportedLanguage("zh").description());
  // 217 letters and a full stop make 221 ids with start, tag and stop.
  EXPECT_EQ(failure([&] { run(m, std::string(217, 'a')); }), ChatterboxError::textTooLong(221, 220).description());

  TransformerScript tooMany;
  tooMany.tokens = testing::tokenScript(TransformerContract::multilingual(), kShortL, speechThenStop(351));
  EXPECT_EQ(failure([&] { run(models(tooMany, true), "a"); }),
            ChatterboxError::generationTooLong(351, 350).description());
}

TEST_F(ChatterboxSynthesizerTest, MonitorEndsAFullWindowAfterTheText) {
  // 220 ids (L = 256). The attention walks the text one position per step and rests on its
  // last position; five rows there after the text was read force the stop.
  constexpr int64_t L = 256, R = 34, S = 220;
  TransformerScript script;
  script.tokens = testing::tokenScript(TransformerContract::multilingual(), L, speechThenStop(700));
  script.alignKeys.assign(1024, 0);
  for (int64_t pos = L; pos < 1024; ++pos) {
    script.alignKeys[static_cast<size_t>(pos)] = static_cast<int32_t>(R + std::min(pos - L + 1, S - 1));
  }
  script.alignValue = 1.0f;
  const auto result = run(models(script), std::string(216, 'a'));
  EXPECT_EQ(result.decodeSteps, 224);
  EXPECT_EQ(result.speechTokenCount, 223);
}

}  // namespace chatterbox_synthesizer_test
}  // namespace
}  // namespace sonveil
