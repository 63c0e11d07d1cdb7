#include "sonveil/tts/pocket/pocket_tts_state_engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_state_engine_test {

using coreml::DataType;
using coreml::MLMultiArray;
using Engine = PocketTtsStateEngine;
using StateError = Engine::StateError;

std::string processingFailure(const std::function<void()>& f) {
  return testing::pocketFailure(f);
}

std::optional<StateError::Case> stateFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const StateError& e) {
    return e.errorCase();
  }
  return std::nullopt;
}

class StateEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new testing::PocketSynthesisFixture({}, PocketTtsModelPlacement::aneState);
    const auto root = fixture_->languageRoot();
    testing::writePocketState(root / "biased.mlmodelc", 6, 0, 7.0f, false);
    testing::writePocketState(root / "nan.mlmodelc", 6, 0, NAN, false);
    testing::writePocketState(root / "half.mlmodelc", 6, 0, std::nullopt, true);
  }
  static void TearDownTestSuite() { delete fixture_; }
  static PocketTtsStateModels models(const std::string& bundle = "") {
    if (bundle.empty()) return fixture_->store()->stateModels();
    const auto file = fixture_->languageRoot() / bundle;
    coreml::MLModelConfiguration prefill, generate;
    prefill.functionName = "prefill";
    generate.functionName = "generate";
    return {coreml::MLModel::load(file, prefill), coreml::MLModel::load(file, generate)};
  }
  static std::vector<float> rows(int count) {
    std::vector<float> flat;
    for (int t = 0; t < count; ++t) flat.insert(flat.end(), 1024, static_cast<float>(t % 100));
    return flat;
  }
  static testing::PocketSynthesisFixture* fixture_;
};
testing::PocketSynthesisFixture* StateEngineTest::fixture_ = nullptr;

TEST_F(StateEngineTest, PrefillInBlocksAndSnapshots) {
  Engine engine(models(), 6);
  engine.prefill(rows(300), 0);
  EXPECT_EQ(engine.position(), 0.0f);
  engine.prefill(rows(300), 300);
  EXPECT_EQ(engine.position(), 300.0f);
  const auto snapshot = engine.captureSnapshot();
  ASSERT_EQ(snapshot.kBuffers.size(), 6u);
  // Keys are the rows; values the block size of the call that wrote them: 256, then 44.
  EXPECT_EQ(snapshot.kBuffers[5][299 * 1024], coreml::floatToHalf(99.0f));
  EXPECT_EQ(snapshot.vBuffers[5][255 * 1024 + 3], coreml::floatToHalf(256.0f));
  EXPECT_EQ(snapshot.vBuffers[5][256 * 1024], coreml::floatToHalf(44.0f));
  EXPECT_EQ(snapshot.vBuffers[5][300 * 1024], 0);

  // More prefill changes the state; the snapshot puts it back exactly.
  engine.prefill(rows(10), 10);
  EXPECT_EQ(engine.position(), 310.0f);
  engine.reset(snapshot);
  const auto restored = engine.captureSnapshot();
  EXPECT_EQ(restored.kBuffers, snapshot.kBuffers);
  EXPECT_EQ(restored.vBuffers, snapshot.vBuffers);
  EXPECT_EQ(restored.position, 300.0f);

  engine.resetToZero();
  const auto zero = engine.captureSnapshot();
  EXPECT_EQ(zero.position, 0.0f);
  EXPECT_EQ(zero.kBuffers[3], std::vector<uint16_t>(Engine::kBufferValues, 0));

  // Capacity: checked before any prediction.
  engine.setPosition(500);
  EXPECT_EQ(processingFailure([&] { engine.prefill(rows(13), 13); }),
            "PocketTTS KV cache capacity exceeded: position 500, requested 13 additional position(s), capacity 512");
  EXPECT_EQ(engine.captureSnapshot().kBuffers, zero.kBuffers);
  engine.setPosition(512);
  const std::vector<float> latent(32, 0.0f);
  EXPECT_EQ(processingFailure([&] { engine.generateFrame(latent.data(), 32, latent.data(), 32); }),
            "PocketTTS KV cache capacity exceeded: position 512, requested 1 additional position(s), capacity 512");
}

TEST_F(StateEngineTest, ReportedPositionWins) {
  Engine biased(models("biased.mlmodelc"), 6);
  biased.prefill(rows(10), 10);
  EXPECT_EQ(biased.position(), 17.0f);
  Engine broken(models("nan.mlmodelc"), 6);
  EXPECT_EQ(processingFailure([&] { broken.prefill(rows(3), 3); }), "PocketTTS prefill returned a position that is not finite");
}

TEST_F(StateEngineTest, GenerateReadsHalfAndSingleLatentsAlike) {
  const std::vector<float> sequence(32, 0.5f), noise(32, 0.25f);
  Engine single(models(), 6), half(models("half.mlmodelc"), 6);
  const auto [a, eosA] = single.generateFrame(sequence.data(), 32, noise.data(), 32);
  const auto [b, eosB] = half.generateFrame(sequence.data(), 32, noise.data(), 32);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[7], 0.75f);
  EXPECT_EQ(eosA, eosB);
  EXPECT_EQ(single.position(), 1.0f);
  // The generated sequence went into slot 0 of layer 0 and now counts in the next latent.
  const auto [c, eosC] = single.generateFrame(sequence.data(), 32, noise.data(), 32);
  EXPECT_FLOAT_EQ(c[0], 0.75f + 0.001f * 0.5f * 1024.0f);
}

TEST_F(StateEngineTest, VoiceFileSnapshots) {
  const auto voice = testing::snapshotVoice(9, 3);
  const auto snapshot = Engine::fp16Snapshot(*voice.cacheSnapshot, 6);
  EXPECT_EQ(snapshot.position, 9.0f);
  EXPECT_EQ(snapshot.kBuffers[2][2 * 1024 + 5], coreml::floatToHalf(0.02f));
  EXPECT_EQ(snapshot.kBuffers[2][3 * 1024], 0);
  const auto empty = Engine::fp16Snapshot(*testing::snapshotVoice(4, 0).cacheSnapshot, 6);
  EXPECT_EQ(empty.position, 4.0f);
  EXPECT_EQ(empty.vBuffers[0], std::vector<uint16_t>(Engine::kBufferValues, 0));
  EXPECT_EQ(processingFailure([] { Engine::fp16Snapshot(*testing::snapshotVoice(4, 600).cacheSnapshot, 6); }),
            "voice snapshot seqLen 600 exceeds capacity 512");
  EXPECT_EQ(processingFailure([] { Engine::fp16Snapshot(*testing::snapshotVoice(4, 2).cacheSnapshot, 24); }),
            "voice snapshot layer count 6 != model layer count 24");

  Engine engine(models(), 6);
  Engine::Fp16Snapshot fewer = snapshot;
  fewer.vBuffers.pop_back();
  EXPECT_EQ(processingFailure([&] { engine.reset(fewer); }), "PocketTTS state snapshot holds 5 layers, the engine has 6");
}

TEST_F(StateEngineTest, StateBufferLayouts) {
  // Row-padded (strided) four-dimensional buffers are walked element by element.
  std::map<std::string, coreml::MLMultiArrayPtr> buffers;
  for (int i = 0; i < 2; ++i) {
    buffers["k_cache" + std::to_string(i)] = MLMultiArray::make({1, 512, 16, 64}, DataType::Float16, {600000, 1100, 68, 1});
    buffers["v_cache" + std::to_string(i)] = MLMultiArray::make({1, 512, 16, 64}, DataType::Float16);
  }
  Engine strided(models(), 2, std::make_shared<coreml::MLState>(buffers));
  Engine::Fp16Snapshot snapshot = Engine::fp16Snapshot(*testing::snapshotVoice(5, 5, 2).cacheSnapshot, 2);
  snapshot.kBuffers[1][Engine::kBufferValues - 1] = 0x3C00;
  strided.reset(snapshot);
  EXPECT_EQ(buffers["k_cache1"]->value({0, 511, 15, 63}), 1.0);
  const auto back = strided.captureSnapshot();
  EXPECT_EQ(back.kBuffers, snapshot.kBuffers);
  EXPECT_EQ(back.position, 5.0f);

  auto with = [&](coreml::MLMultiArrayPtr k0) {
    auto other = buffers;
    other["k_cache0"] = std::move(k0);
    return Engine(models(), 2, std::make_shared<coreml::MLState>(other));
  };
  EXPECT_EQ(stateFailure([&] { with(MLMultiArray::make({1, 512, 16, 64}, DataType::Float32)).resetToZero(); }),
            StateError::Case::unsupportedStateLayout);
  EXPECT_EQ(stateFailure([&] { with(MLMultiArray::make({512, 1024}, DataType::Float16, {1100, 1})).captureSnapshot(); }),
            StateError::Case::unsupportedStateLayout);
  try {
    with(MLMultiArray::make({1, 256, 16, 64}, DataType::Float16)).reset(snapshot);
    FAIL();
  } catch (const StateError& e) {
    EXPECT_EQ(e.errorCase(), StateError::Case::stateBufferMismatch);
    EXPECT_EQ(e.name(), "k_cache0");
    EXPECT_EQ(e.expected(), Engine::kBufferValues);
    EXPECT_EQ(e.actual(), Engine::kBufferValues / 2);
  }
}

}  // namespace pocket_tts_state_engine_test
}  // namespace
}  // namespace sonveil
