#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/neutts/neutts_prompt.h"
#include "sonveil/tts/neutts/neutts_synthesizer.h"
#include "sonveil/tts/neutts/testing/neutts_test_models.h"

namespace sonveil {
namespace {
namespace neutts_synthesizer_test {

using testing::NeuTtsScript;

// Tokenizer, samples and codec are shared; each test writes the two scripted language models.
class NeuTtsSynthesizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    testing::writeNeuTtsRepo(dir_->path(), {});
    base_ = new NeuTtsModels();
    base_->tokenizer = std::make_shared<NeuTtsBpeTokenizer>(dir_->path() / "tokenizer.json");
    base_->codec = coreml::MLModel::load(dir_->path() / "NeuCodec-Decoder-fp16.mlmodelc");
    base_->repoDir = dir_->path();
    const NeuTtsPrompt::SpeakerReference reference{{1, 2, 3}, "Hi."};
    promptLength_ = static_cast<int64_t>(NeuTtsPrompt::buildIds(*base_->tokenizer, "a", reference, "neutral").size());
  }
  static void TearDownTestSuite() {
    delete base_;
    delete dir_;
  }

  NeuTtsModels models(const std::vector<int32_t>& tokens, coreml::DataType logitsType = coreml::DataType::Float32) {
    static int counter = 0;
    const auto folder = dir_->path() / std::string("t").append(std::to_string(counter++));
    NeuTtsScript script{testing::neuTtsScript(promptLength_, tokens), logitsType};
    testing::writeNeuTtsPrefill(folder / "prefill.mlmodelc", script);
    testing::writeNeuTtsDecode(folder / "decode.mlmodelc", script);
    NeuTtsModels m = *base_;
    m.prefill = coreml::MLModel::load(folder / "prefill.mlmodelc");
    m.decode = coreml::MLModel::load(folder / "decode.mlmodelc");
    return m;
  }

  static NeuTtsSynthesizer::Result run(const NeuTtsModels& m, uint64_t seed = 0, int64_t topK = 50) {
    return NeuTtsSynthesizer(m).synthesize("a", "nova", "neutral", 1.0f, topK, seed);
  }

  static std::string failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const platform::Error& e) {
      return e.description();
    }
    return "";
  }

  static testing::ScratchDir* dir_;
  static NeuTtsModels* base_;
  static int64_t promptLength_;
};

testing::ScratchDir* NeuTtsSynthesizerTest::dir_ = nullptr;
NeuTtsModels* NeuTtsSynthesizerTest::base_ = nullptr;
int64_t NeuTtsSynthesizerTest::promptLength_ = 0;

TEST_F(NeuTtsSynthesizerTest, EndTokenWaitsFiftyTokensThenEndsTheRun) {
  // Speech tokens with an end token at the 11th place (too early: never drawn) and the 51st.
  std::vector<int32_t> tokens;
  for (int j = 0; j < 50; ++j) tokens.push_back(testing::kNeuTtsSpeech0 + 1 + j);
  tokens[10] = testing::kNeuTtsEnd;
  tokens.push_back(testing::kNeuTtsEnd);
  const auto m = models(tokens);
  const auto result = run(m);
  EXPECT_EQ(result.generatedTokens, 51);
  EXPECT_EQ(result.codeCount, 49);  // the 11th draw fell among the text tokens
  ASSERT_EQ(result.samples.size(), 49u * 480u);
  EXPECT_EQ(result.samples[0], 1.0f);  // each code fills its 480 samples
  EXPECT_EQ(result.samples[479], 1.0f);
  EXPECT_EQ(result.samples[480 * 48], 50.0f);
  EXPECT_EQ(run(m).samples, result.samples);
}

TEST_F(NeuTtsSynthesizerTest, WithoutEndTheContextLimitsTheRunAndTheCodecTakes2000) {
  testing::HubEnvironment env;
  const auto m = models(std::vector<int32_t>(2100, testing::kNeuTtsSpeech0 + 7));
  const auto result = run(m);
  const int64_t drawn = 2047 - promptLength_;
  EXPECT_EQ(result.generatedTokens, drawn);
  EXPECT_EQ(result.codeCount, drawn);
  EXPECT_EQ(result.samples.size(), 2000u * 480u);
  EXPECT_EQ(env.warnings("NeuTtsSynthesizer"),
            (std::vector<std::string>{"Codec takes 2000 codes at most; dropping the last " + std::to_string(drawn - 2000) +
                                      " of " + std::to_string(drawn)}));
}

TEST_F(NeuTtsSynthesizerTest, SeedDecidesFreeDraws) {
  // Flat scores over the whole vocabulary for 80 draws, then the end.
  std::vector<int32_t> tokens(80, static_cast<int32_t>(testing::kNeuTtsVocab));
  tokens.push_back(testing::kNeuTtsEnd);
  const auto m = models(tokens);
  const auto first = run(m, 0, testing::kNeuTtsVocab);
  const auto other = run(m, 1, testing::kNeuTtsVocab);
  EXPECT_GT(first.codeCount, 0);
  EXPECT_NE(first.samples, other.samples);
}

TEST_F(NeuTtsSynthesizerTest, Refusals) {
  std::vector<int32_t> textOnly(60, 5);
  textOnly.push_back(testing::kNeuTtsEnd);
  const auto m = models(textOnly);
  EXPECT_EQ(failure([&] { run(m); }), "The language model produced no speech tokens");
  EXPECT_EQ(failure([&] { NeuTtsSynthesizer(m).synthesize("a", "bob", "neutral", 1.0f, 50, 0); }),
            "Unknown speaker 'bob'. Available: nova, river, sage, ember");
  EXPECT_THROW(run(m, 0, 0), std::invalid_argument);

  const auto wide = models(textOnly, coreml::DataType::Float64);
  EXPECT_EQ(failure([&] { run(wide); }), "Model output 'unexpected dataType 65600' missing or has unexpected type");
}

}  // namespace neutts_synthesizer_test
}  // namespace
}  // namespace sonveil
