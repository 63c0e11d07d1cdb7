#include "sonveil/tts/pocket/pocket_tts_frames.h"

#include <gtest/gtest.h>

#include <bit>

#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_frames_test {

namespace S = PocketTtsSynthesizer;

std::string failure(const std::function<void()>& f) {
  return testing::pocketFailure(f, PocketTTSError::Case::processingFailed);
}

class FramesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture_ = new testing::PocketSynthesisFixture; }
  static void TearDownTestSuite() { delete fixture_; }
  static std::shared_ptr<PocketTtsModelStore> store() { return fixture_->store(); }
  static testing::PocketSynthesisFixture* fixture_;
};
testing::PocketSynthesisFixture* FramesTest::fixture_ = nullptr;

TEST_F(FramesTest, EmbeddingRowsAreClamped) {
  testing::HubEnvironment logs;
  PocketTtsConstantsBundle constants;
  constants.textEmbedTable.resize(4001 * 1024);
  for (size_t r = 0; r < 4001; ++r) constants.textEmbedTable[r * 1024] = static_cast<float>(r);
  const auto rows = S::embedTokens({7, 4001, -3}, constants);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], 7.0f);
  EXPECT_EQ(rows[1][0], 4000.0f);
  EXPECT_EQ(rows[2][0], 0.0f);
  EXPECT_EQ(logs.warnings("PocketTtsSynthesizer"),
            (std::vector<std::string>{"Token ID 4001 out of range [0, 4001), clamping",
                                      "Token ID -3 out of range [0, 4001), clamping"}));
}

TEST_F(FramesTest, FirstInputs) {
  const auto nan = S::createNaNSequence();
  EXPECT_EQ(nan->shape(), (coreml::MLMultiArray::Shape{1, 1, 32}));
  EXPECT_EQ(std::bit_cast<uint32_t>(nan->data<float>()[31]), 0x7FC00000u);
  auto keys = store()->flowLMStepLayerKeys();
  EXPECT_EQ(std::bit_cast<uint32_t>(S::firstSequence(keys, *store()->constants())->data<float>()[0]), 0x7FC00000u);
  keys.vCacheKeys.emplace();
  EXPECT_EQ(S::firstSequence(keys, *store()->constants())->data<float>()[1], 0.51f) << "split layout: the BOS latent";
}

TEST_F(FramesTest, FlowDecoderOutputFallsBackToTheFirstName) {
  testing::writeFlowDecoder(fixture_->languageRoot() / "other_flow.mlmodelc", false);
  const auto other = coreml::MLModel::load(fixture_->languageRoot() / "other_flow.mlmodelc");
  auto transformer = coreml::MLMultiArray::make({1, 1, 1024}, coreml::DataType::Float32);
  transformer->data<float>()[3] = 10;
  SeededRNG a(5), b(5);
  const auto named = S::flowDecode(transformer, 0.7f, *store()->flowDecoder(), a);
  const auto fallback = S::flowDecode(transformer, 0.7f, *other, b);
  EXPECT_EQ(named, fallback);
  SeededRNG oneFrame(5);
  oneFrame.flowNoise(0.7f);
  EXPECT_EQ(a.s, oneFrame.s) << "one noise frame drawn";
}

TEST_F(FramesTest, MissingAndShortOutputs) {
  auto cache = S::kvCacheStateFromSnapshot(*testing::snapshotVoice(4).cacheSnapshot, 6, false);
  const auto bos = S::createBosEmbedding(store()->constants()->bosEmbedding);
  auto keys = store()->flowLMStepLayerKeys();
  auto noEos = keys;
  noEos.eosLogit.reset();
  EXPECT_EQ(failure([&] { S::runFlowLMStep(S::createNaNSequence(), bos, cache, *store()->flowlmStep(), noEos); }),
            "flowlm_step layer keys missing transformer/eos outputs");
  auto shortTransformer = keys;
  shortTransformer.transformerOut = keys.positionKeys[0];
  EXPECT_EQ(failure([&] { S::runFlowLMStep(S::createNaNSequence(), bos, cache, *store()->flowlmStep(), shortTransformer); }),
            "flowlm_step transformer output new_position_3 holds 1 values, expected 1024");
  auto missing = keys;
  missing.eosLogit = "nope";
  cache = S::kvCacheStateFromSnapshot(*testing::snapshotVoice(4).cacheSnapshot, 6, false);
  EXPECT_EQ(failure([&] { S::runFlowLMStep(S::createNaNSequence(), bos, cache, *store()->flowlmStep(), missing); }),
            "Missing flowlm_step EOS logit");

  const auto mimiKeys = store()->mimiDecoderKeys();
  auto state = S::loadMimiInitialState(fixture_->languageRoot(), mimiKeys);
  const S::Latent latent{};
  auto without = state;
  without.erase("attn1_offset");
  EXPECT_EQ(failure([&] { S::runMimiDecoder(latent, without, *store()->mimiDecoder(), mimiKeys); }),
            "Mimi state missing tensor 'attn1_offset'");
  auto noAudio = mimiKeys;
  noAudio.audioOutput = "nope";
  EXPECT_EQ(failure([&] { S::runMimiDecoder(latent, state, *store()->mimiDecoder(), noAudio); }), "Missing Mimi audio output");
  auto noState = mimiKeys;
  noState.stateMapping[1].output = "nope";
  EXPECT_EQ(failure([&] { S::runMimiDecoder(latent, state, *store()->mimiDecoder(), noState); }),
            "Missing Mimi state output: nope (for attn1_offset)");
  auto shortAudio = mimiKeys;
  shortAudio.audioOutput = "new_offset_3";
  EXPECT_EQ(failure([&] { S::runMimiDecoder(latent, state, *store()->mimiDecoder(), shortAudio); }),
            "Mimi audio output new_offset_3 holds 1 values, expected at least 1920");
}

}  // namespace pocket_tts_frames_test
}  // namespace
}  // namespace sonveil
