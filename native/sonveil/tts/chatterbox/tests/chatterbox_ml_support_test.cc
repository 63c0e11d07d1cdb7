#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_ml_support_test {

using coreml::DataType;
using coreml::MLMultiArray;

std::string processingMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.errorCase(), ChatterboxError::Case::processingFailed);
    return e.message();
  }
  return "";
}

TEST(ChatterboxFloatBuffer, ReadsDenseRowsOfEitherFloatType) {
  auto padded = MLMultiArray::make({2, 3}, DataType::Float32, {4, 1});
  for (int64_t i = 0; i < 8; ++i) padded->data<float>()[i] = static_cast<float>(i);
  EXPECT_EQ(ChatterboxMLSupport::floatBuffer(*padded), (std::vector<float>{0, 1, 2, 4, 5, 6}));

  auto half = MLMultiArray::make({2, 2, 2}, DataType::Float16, {8, 2, 1});  // padding between the rows
  for (int64_t i = 0; i < 16; ++i) half->data<uint16_t>()[i] = coreml::floatToHalf(static_cast<float>(i) * 0.5f);
  EXPECT_EQ(ChatterboxMLSupport::floatBuffer(*half), (std::vector<float>{0, 0.5, 1, 1.5, 4, 4.5, 5, 5.5}));

  auto strided = MLMultiArray::make({2, 3}, DataType::Float32, {6, 2});
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::floatBuffer(*strided); }),
            "innermost stride [6, 2] unsupported");
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::floatBuffer(*MLMultiArray::make({2}, DataType::Int32)); }),
            "unexpected MLMultiArray dataType 131104");
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::floatBuffer(*MLMultiArray::make({2}, DataType::Float64)); }),
            "unexpected MLMultiArray dataType 65600");
}

class ChatterboxSeedState : public ::testing::Test {
 protected:
  void SetUp() override {
    coreml::testing::ModelBuilder b;
    b.input("x", DataType::Float32, {1});
    for (const char* name : {"kv_k_0", "kv_v_0", "kv_k_1", "kv_v_1"}) {
      auto s = b.state(name, {2, 3});
      b.output(std::string("out_") + name, b.op("read_state", {{"input", s}}));
    }
    b.write(dir_.path() / "Decode.mlmodelc");
    model_ = coreml::MLModel::load(dir_.path() / "Decode.mlmodelc");
  }
  std::vector<float> buffer(coreml::MLState& state, const std::string& name) {
    std::vector<float> out;
    state.withMultiArray(name, [&](MLMultiArray& a) { out = a.toFloatVector(); });
    return out;
  }
  testing::ScratchDir dir_;
  std::shared_ptr<coreml::MLModel> model_;
};

TEST_F(ChatterboxSeedState, CopiesEachLayerAsHalves) {
  // Float32 keys with padded rows, half-float values: 2 layers of 6 values each.
  auto keys = MLMultiArray::make({2, 6}, DataType::Float32, {8, 1});
  auto values = MLMultiArray::make({4, 3}, DataType::Float16);
  for (int64_t layer = 0; layer < 2; ++layer) {
    for (int64_t i = 0; i < 6; ++i) {
      keys->data<float>()[layer * 8 + i] = static_cast<float>(layer * 10 + i) + 0.1f;
      values->data<uint16_t>()[layer * 6 + i] = coreml::floatToHalf(-static_cast<float>(layer * 10 + i));
    }
  }
  auto state = model_->makeState();
  ChatterboxMLSupport::seedState(*state, *keys, *values, 2, 6);
  EXPECT_EQ(buffer(*state, "kv_k_1"), (std::vector<float>{coreml::roundToHalf(10.1f), coreml::roundToHalf(11.1f),
                                                         coreml::roundToHalf(12.1f), coreml::roundToHalf(13.1f),
                                                         coreml::roundToHalf(14.1f), coreml::roundToHalf(15.1f)}));
  EXPECT_EQ(buffer(*state, "kv_v_0"), (std::vector<float>{0, -1, -2, -3, -4, -5}));

  auto fresh = model_->makeState();
  ChatterboxMLSupport::seedState(*fresh, *MLMultiArray::make({0}, DataType::Float32),
                                 *MLMultiArray::make({0}, DataType::Float32), 0, 6);
  EXPECT_EQ(buffer(*fresh, "kv_k_0"), std::vector<float>(6, 0.0f));
}

TEST_F(ChatterboxSeedState, RefusesBuffersOfTheWrongSize) {
  auto state = model_->makeState();
  auto three = MLMultiArray::make({3, 6}, DataType::Float32);
  auto two = MLMultiArray::make({2, 6}, DataType::Float32);
  auto fives = MLMultiArray::make({2, 5}, DataType::Float32);
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::seedState(*state, *three, *three, 3, 6); }),
            "decode state buffer 'kv_k_2' missing");
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::seedState(*state, *fives, *fives, 2, 5); }),
            "decode state buffer 'kv_k_0' does not hold 5 half floats");
  EXPECT_EQ(processingMessage([&] { ChatterboxMLSupport::seedState(*state, *two, *three, 2, 6); }),
            "prefill output 'kv_v' holds 18 values, expected 12");
  EXPECT_EQ(processingMessage(
                [&] { ChatterboxMLSupport::seedState(*state, *MLMultiArray::make({12}, DataType::Int32), *two, 2, 6); }),
            "unexpected MLMultiArray dataType 131104");
}

TEST(ChatterboxStartRamp, SilenceThenHalfCosine) {
  std::vector<float> samples(1000, 1.0f);
  ChatterboxMLSupport::applyStartRamp(samples);
  for (size_t i = 0; i < 481; ++i) ASSERT_EQ(samples[i], 0.0f) << i;  // the ramp starts at 0
  for (size_t i = 481; i < 960; ++i) ASSERT_GT(samples[i], samples[i - 1]) << i;
  const float pi = 3.1415925f;
  EXPECT_EQ(samples[700], (std::cos(220.0f * pi / -479.0f + pi) + 1.0f) * 0.5f);
  EXPECT_NEAR(samples[959], 1.0f, 1e-6);
  EXPECT_EQ(samples[960], 1.0f);

  std::vector<float> short_(300, 1.0f);
  ChatterboxMLSupport::applyStartRamp(short_);
  EXPECT_EQ(short_, std::vector<float>(300, 0.0f));
  std::vector<float> empty;
  ChatterboxMLSupport::applyStartRamp(empty);
}

class ChatterboxAuxRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& f : files_) dir_.write(f, "old");
  }
  void TearDown() override { HFClient::setOfflineMode(false); }
  bool allPresent() const {
    for (const auto& f : files_) {
      if (!std::filesystem::exists(dir_.path() / f)) return false;
    }
    return true;
  }
  const AppLogger logger_{"ChatterboxModels"};
  const std::vector<std::string> files_{"tables/tables.safetensors", "tokenizer/t.json"};
  testing::ScratchDir dir_;
  testing::HubEnvironment env_;
};

TEST_F(ChatterboxAuxRecovery, DeletesRefetchesAndReadsOnceMore) {
  int loads = 0;
  bool refetched = false;
  int value = ChatterboxMLSupport::loadAuxWithRecovery(
      dir_.path(), files_, logger_,
      [&] {
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / files_[0]));
        refetched = true;
      },
      [&] {
        if (++loads == 1) throw ChatterboxError::malformedAsset("tables.safetensors: truncated header");
        return 7;
      });
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(refetched);
  EXPECT_EQ(env_.warnings("ChatterboxModels"),
            (std::vector<std::string>{
                "Aux assets failed to load (malformedAsset(\"tables.safetensors: truncated header\")); re-fetching"}));
}

TEST_F(ChatterboxAuxRecovery, OfflineCancelledOrFailingRefetchKeepsTheFirstError) {
  auto failing = [](const std::exception_ptr& e) { return [e]() -> int { std::rethrow_exception(e); }; };
  auto refetchNever = [] { ADD_FAILURE() << "refetch"; };

  HFClient::setOfflineMode(true);
  EXPECT_THROW(ChatterboxMLSupport::loadAuxWithRecovery(
                   dir_.path(), files_, logger_, refetchNever,
                   failing(std::make_exception_ptr(ChatterboxError::malformedAsset("voice dimensions mismatch")))),
               ChatterboxError);
  EXPECT_TRUE(allPresent());
  EXPECT_EQ(env_.warnings("ChatterboxModels"),
            (std::vector<std::string>{"Offline mode: aux assets failed to load and re-fetch blocked. Chatterbox asset "
                                      "is malformed: voice dimensions mismatch"}));
  HFClient::setOfflineMode(false);

  EXPECT_THROW(ChatterboxMLSupport::loadAuxWithRecovery(dir_.path(), files_, logger_, refetchNever,
                                                        failing(std::make_exception_ptr(platform::CancellationError()))),
               platform::CancellationError);
  EXPECT_TRUE(allPresent());
  EXPECT_EQ(env_.warnings("ChatterboxModels").size(), 1u);

  EXPECT_THROW(ChatterboxMLSupport::loadAuxWithRecovery(
                   dir_.path(), files_, logger_, [] { throw std::runtime_error("hub down"); },
                   failing(std::make_exception_ptr(ChatterboxError::malformedAsset("x")))),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / files_[0]));
}

}  // namespace chatterbox_ml_support_test
}  // namespace
}  // namespace sonveil
