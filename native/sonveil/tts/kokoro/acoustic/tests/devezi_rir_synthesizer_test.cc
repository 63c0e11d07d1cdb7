#include "sonveil/tts/kokoro/acoustic/devezi_rir_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_arrays.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_synthesizer_test {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The stage models of a folder, loaded on request, with a log of the requests.
class FolderModels : public DeveziRirStageModelProvider {
 public:
  explicit FolderModels(fs::path folder) : folder_(std::move(folder)) {}
  std::shared_ptr<coreml::MLModel> model(DeveziRirStage stage) override {
    requested.push_back(stage);
    if (onRequest) onRequest(stage);
    auto& model = cache_[stage];
    if (!model) model = coreml::MLModel::load(folder_ / std::string(stage.bundleName()));
    return model;
  }
  std::vector<DeveziRirStage> requested;
  std::function<void(DeveziRirStage)> onRequest;

 private:
  fs::path folder_;
  std::map<DeveziRirStage::Case, std::shared_ptr<coreml::MLModel>> cache_;
};

template <typename Call>
VorevoRevUvida kokoroError(Call&& call) {
  return testing::thrownError<VorevoRevUvida>(call);
}

// One written chain shared by the suite; table[id] = id, with special values from 170 on.
class LegacyChainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    std::vector<float> table = testing::identityDurationTable();
    table[175] = std::numeric_limits<float>::quiet_NaN();
    testing::writeLegacyChain(dir_->path() / "chain", table);
    testing::writeKokoroTail(dir_->path() / "wave" / "KokoroTail_v2.mlmodelc", "wave");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  DeveziRirSynthesisResult synthesize(const std::vector<std::int32_t>& ids, DeveziRirStageModelProvider& models,
                                      const platform::CancellationToken& cancel = {}) {
    return DeveziRirSynthesizer::synthesize(ids, std::vector<float>(128, 0.1f), std::vector<float>(128, 0.2f), 1.0f,
                                            models, cancel);
  }

  static inline ScratchDir* dir_ = nullptr;
  FolderModels models_{dir_->path() / "chain"};
};

TEST(DeveziRirDurationsTest, RoundClampAndRejectNonFinite) {
  EXPECT_EQ(DeveziRirSynthesizer::predictedDurations(std::vector<float>{0.4f, 1.5f, 2.5f, -3.0f, 2600.0f, 2.49f, 1999.6f}),
            (std::vector<std::int32_t>{1, 2, 3, 1, 2000, 2, 2000}));
  EXPECT_TRUE(DeveziRirSynthesizer::predictedDurations({}).empty());
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const auto error = kokoroError([&] { DeveziRirSynthesizer::predictedDurations(std::vector<float>{1, 2, bad, 4}); });
    EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::nonFiniteModelOutput);
    EXPECT_EQ(error.stage(), "postAlbert");
    EXPECT_EQ(error.output(), "duration");
  }
}

TEST(DeveziRirArraysTest, ContiguityAndCopies) {
  EXPECT_TRUE(DeveziRirArrays::isContiguous({1, 5}, {7, 1}));
  EXPECT_FALSE(DeveziRirArrays::isContiguous({2, 3}, {1, 2}));
  EXPECT_TRUE(DeveziRirArrays::isContiguous({2, 3}, {3, 1}));
  EXPECT_TRUE(DeveziRirArrays::isContiguous({1, 0, 3}, {99, 99, 1}));
  EXPECT_FALSE(DeveziRirArrays::isContiguous({2, 0, 3}, {99, 99, 1}));
  EXPECT_FALSE(DeveziRirArrays::isContiguous({2, 3}, {3}));

  const auto block = DeveziRirArrays::makeArray({2, 3}, coreml::DataType::Float16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->dataPointer()) % 64, 0u);
  EXPECT_GE(block->storageCapacity() * 2, 6 * 2 + 16384);
  for (std::int64_t i = 0; i < block->storageCapacity(); ++i) ASSERT_EQ(block->data<std::uint16_t>()[i], 0) << i;

  // A transposed view (not contiguous) is copied element by element in logical order.
  auto source = DeveziRirArrays::float32Array({2, 3}, std::vector<float>{1, 2, 3, 4, 5, 6});
  auto transposed = coreml::MLMultiArray::view(source, 0, {3, 2}, {1, 3});
  EXPECT_EQ(DeveziRirArrays::readFloats(*DeveziRirArrays::float16Array({6}, *transposed)),
            (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(DeveziRirV3Arrays::readFloats(*DeveziRirV3Arrays::float32Array({2, 3}, *transposed)),
            (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(DeveziRirArrays::readFloats(*DeveziRirArrays::float32Array(
                {3}, *DeveziRirArrays::int32Array({3}, std::vector<std::int32_t>{7, -8, 9}))),
            (std::vector<float>{7, -8, 9}));
}

TEST_F(LegacyChainTest, RunsTheSevenStagesInOrder) {
  const std::vector<std::int32_t> ids{0, 3, 170, 171, 172, 173, 0};
  const DeveziRirSynthesisResult result = synthesize(ids, models_);
  const std::vector<std::int32_t> durations{1, 3, 170, 171, 172, 173, 1};
  EXPECT_EQ(result.predictedDurations, durations);
  EXPECT_EQ(result.acousticFrames, 691);
  EXPECT_EQ(result.encoderTokens, 7);
  EXPECT_EQ(result.inputIds, ids);
  EXPECT_EQ(result.sampleRate, 24000);
  ASSERT_EQ(result.samples.size(), 600u * 691);
  EXPECT_NEAR(result.samples.front(), 0.1f, 1e-3);
  EXPECT_FALSE(result.usedFastVocoder);
  EXPECT_FALSE(result.normalizedText.has_value());
  EXPECT_TRUE(result.phonemes.empty());
  EXPECT_EQ(result.timings.nativeSource, 0);
  EXPECT_EQ(result.timings.decoder, 0);
  EXPECT_EQ(result.timings.generator, 0);
  EXPECT_GT(result.timings.albert, 0);
  EXPECT_GT(result.timings.tail, 0);
  EXPECT_EQ(models_.requested.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(models_.requested[i], DeveziRirStage::allCases()[i]);
}

TEST_F(LegacyChainTest, FrameCapAndNonFiniteDurations) {
  std::vector<std::int32_t> ids{0};
  for (int i = 0; i < 11; ++i) ids.push_back(177);
  ids.push_back(51);
  ids.push_back(0);  // 1 + 11 x 177 + 51 + 1 = 2000
  EXPECT_EQ(synthesize(ids, models_).acousticFrames, 2000);
  ids[12] = 52;
  const auto cap = kokoroError([&] { synthesize(ids, models_); });
  EXPECT_EQ(cap.errorCase(), VorevoRevUvida::Case::acousticFramesExceedCap);
  EXPECT_EQ(cap.have(), 2001);
  EXPECT_EQ(cap.cap(), 2000);
  const auto nan = kokoroError([&] { synthesize({0, 5, 175, 0}, models_); });
  EXPECT_EQ(nan.errorCase(), VorevoRevUvida::Case::nonFiniteModelOutput);
}

TEST_F(LegacyChainTest, WrongStylesFailBeforeAnyModel) {
  const auto error = kokoroError([&] {
    DeveziRirSynthesizer::synthesize(std::vector<std::int32_t>{0, 5, 0}, std::vector<float>(127),
                                     std::vector<float>(128), 1.0f, models_);
  });
  EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::invalidVoicePack);
  EXPECT_EQ(error.text(), "style_s must be length 128, got 127");
  const auto timbre = kokoroError([&] {
    DeveziRirSynthesizer::synthesize(std::vector<std::int32_t>{0, 5, 0}, std::vector<float>(128),
                                     std::vector<float>(129), 1.0f, models_);
  });
  EXPECT_EQ(timbre.text(), "style_timbre must be length 128, got 129");
  EXPECT_TRUE(models_.requested.empty());
}

TEST_F(LegacyChainTest, TailWithoutAudio) {
  FolderModels models(dir_->path() / "chain");
  FolderModels wave(dir_->path() / "wave");
  struct Mixed : DeveziRirStageModelProvider {
    FolderModels& chain;
    FolderModels& tail;
    Mixed(FolderModels& c, FolderModels& t) : chain(c), tail(t) {}
    std::shared_ptr<coreml::MLModel> model(DeveziRirStage stage) override {
      return stage == DeveziRirStage::tail ? tail.model(stage) : chain.model(stage);
    }
  } mixed(models, wave);
  const auto error = kokoroError([&] { synthesize({0, 5, 0}, mixed); });
  EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::unexpectedOutputShape);
  EXPECT_EQ(error.stage(), "tail");
  EXPECT_EQ(error.expected(), "MLMultiArray for 'audio'");
  EXPECT_EQ(error.got(), "nil");
}

TEST_F(LegacyChainTest, CancellationBetweenStages) {
  platform::CancellationToken cancel;
  models_.onRequest = [&](DeveziRirStage stage) {
    if (stage == DeveziRirStage::alignment) cancel.cancel();
  };
  EXPECT_THROW(synthesize({0, 5, 0}, models_, cancel), platform::CancellationError);
  EXPECT_EQ(models_.requested.back(), DeveziRirStage::alignment);

  platform::CancellationToken cancelled;
  cancelled.cancel();
  models_.requested.clear();
  EXPECT_THROW(synthesize({0, 5, 0}, models_, cancelled), platform::CancellationError);
  EXPECT_TRUE(models_.requested.empty());
}

TEST_F(LegacyChainTest, FailingPredictionNamesItsStage) {
  struct Broken : DeveziRirStageModelProvider {
    FolderModels& chain;
    std::shared_ptr<coreml::MLModel> noise;
    explicit Broken(FolderModels& c, const fs::path& folder)
        : chain(c), noise(coreml::MLModel::load(folder / "KokoroTail_v2.mlmodelc")) {}
    std::shared_ptr<coreml::MLModel> model(DeveziRirStage stage) override {
      return stage == DeveziRirStage::noise ? noise : chain.model(stage);  // a model without the noise inputs
    }
  } broken(models_, dir_->path() / "chain");
  const auto error = kokoroError([&] { synthesize({0, 5, 0}, broken); });
  EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::predictionFailed);
  EXPECT_EQ(error.stage(), "noise");
  EXPECT_TRUE(error.underlying());
}

}  // namespace devezi_rir_synthesizer_test
}  // namespace
}  // namespace sonveil
