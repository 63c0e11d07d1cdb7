#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/ml_array_cache.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/zero_copy_feature_provider.h"

namespace sonveil {
namespace {
namespace model_arrays_test {

using coreml::DataType;
using coreml::MLFeatureValue;
using coreml::MLMultiArray;
using Shape = MLMultiArray::Shape;

TEST(MLArrayCacheTest, GivesZeroFilledArraysAndReusesReturnedOnesLastFirst) {
  MLArrayCache cache;
  auto a = cache.getArray({2, 5}, DataType::Float32);
  EXPECT_EQ(a->strides(), (Shape{16, 1}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a->value(i), 0.0);
  EXPECT_EQ(cache.keyCount(), 0u);  // new arrays are not entered

  a->setValue(4, 3.5);
  auto b = cache.getArray({2, 5}, DataType::Float32);
  cache.returnArray(a);
  cache.returnArray(b);
  EXPECT_EQ(cache.getArray({2, 5}, DataType::Float32), b);
  auto again = cache.getArray({2, 5}, DataType::Float32);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->value(4), 3.5);  // contents as left
  EXPECT_EQ(cache.keyCount(), 1u);  // an emptied key stays
  EXPECT_NE(cache.getArray({2, 5}, DataType::Float16), a);
}

TEST(MLArrayCacheTest, ShareShrinksAsKeysAppear) {
  MLArrayCache cache;
  for (int i = 0; i < 101; ++i) cache.returnArray(MLMultiArray::make({4}, DataType::Float32));
  EXPECT_EQ(cache.count({4}, DataType::Float32), 100u);

  MLArrayCache two;
  two.returnArray(MLMultiArray::make({1}, DataType::Float32));
  for (int i = 0; i < 60; ++i) two.returnArray(MLMultiArray::make({2}, DataType::Float32));
  EXPECT_EQ(two.count({2}, DataType::Float32), 50u);

  MLArrayCache many;
  for (int k = 1; k <= 100; ++k) many.returnArray(MLMultiArray::make({k}, DataType::Int32));
  EXPECT_EQ(many.keyCount(), 100u);
  many.returnArray(MLMultiArray::make({500}, DataType::Int32));  // share is 1, list empty
  EXPECT_EQ(many.count({500}, DataType::Int32), 1u);
}

TEST(MLArrayCacheTest, PrewarmCountsPerEntry) {
  MLArrayCache cache;
  cache.prewarm({{Shape{1, 80}, DataType::Float32}});
  EXPECT_EQ(cache.count({1, 80}, DataType::Float32), 5u);
  auto warmed = cache.getArray({1, 80}, DataType::Float32);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(warmed->dataPointer()) % 64, 0u);

  std::vector<std::pair<Shape, DataType>> thirty;
  for (int k = 1; k <= 30; ++k) thirty.push_back({Shape{k}, DataType::Float32});
  cache.prewarm(thirty);
  EXPECT_EQ(cache.count({7}, DataType::Float32), 3u);

  MLArrayCache big;
  std::vector<std::pair<Shape, DataType>> entries;
  for (int k = 1; k <= 101; ++k) entries.push_back({Shape{k}, DataType::Float16});
  big.prewarm(entries);
  EXPECT_EQ(big.keyCount(), 101u);
  EXPECT_EQ(big.count({1}, DataType::Float16), 0u);

  // A failing entry is skipped and keeps what it had; the others go on.
  MLArrayCache partial;
  partial.returnArray(MLMultiArray::make({3}, DataType::Float32));
  partial.prewarm({{Shape{-3}, DataType::Float32}, {Shape{3}, DataType::Float32}});
  EXPECT_EQ(partial.count({3}, DataType::Float32), 5u);
  EXPECT_EQ(partial.keyCount(), 1u);
}

TEST(MLArrayCacheTest, SharedInstanceIsOneCacheOfAHundred) {
  EXPECT_EQ(&sharedMLArrayCache(), &sharedMLArrayCache());
  EXPECT_EQ(sharedMLArrayCache().maxCacheSize(), 100u);
}

TEST(ArrayExtensionsTest, ResetDataFillsEveryLogicalElement) {
  auto half = MLMultiArray::make({2, 3}, DataType::Float16);
  resetData(*half, 1.5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(half->value(i), 1.5);
  resetData(*half, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(half->value(i), 0.0);

  auto padded = ANEMemoryUtils::createAlignedArray({2, 3}, DataType::Float32, true);
  resetData(*padded, -2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(padded->value(i), -2.0);
  EXPECT_EQ(padded->data<float>()[3], 0.0f);  // padding untouched

  for (DataType type : {DataType::Int32, DataType::Float32, DataType::Float64}) {
    auto a = MLMultiArray::make({5}, type);
    resetData(*a, 7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->value(i), 7.0);
  }
}

TEST(ArrayExtensionsTest, CopyDataBlockAndElementwise) {
  auto source = MLMultiArray::make({2, 3}, DataType::Float32);
  for (int i = 0; i < 6; ++i) source->setValue(i, i + 0.25);
  auto same = MLMultiArray::make({2, 3}, DataType::Float32);
  copyData(*same, *source);
  EXPECT_EQ(same->toFloatVector(), source->toFloatVector());

  auto padded = ANEMemoryUtils::createAlignedArray({2, 3}, DataType::Float32, true);
  copyData(*padded, *source);
  EXPECT_EQ(padded->toFloatVector(), source->toFloatVector());
  auto half = MLMultiArray::make({6}, DataType::Float16);
  copyData(*half, *padded);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(half->value(i), i + 0.25);

  auto large = MLMultiArray::make({8}, DataType::Float32);
  large->setValue(0, 9);
  EXPECT_THROW(copyData(*large, *source), ANEMemoryUtils::ANEMemoryError);
  EXPECT_EQ(large->value(0), 9.0);
}

TEST(ArrayExtensionsTest, DenseArraysAndFloatReads) {
  const auto ints = denseInt32Array(std::vector<int32_t>{1, -2, 3, 4, 5, 6}, {2, 3});
  EXPECT_EQ(ints->dataType(), DataType::Int32);
  EXPECT_EQ(ints->value(MLMultiArray::Shape{0, 1}), -2.0);
  EXPECT_EQ(denseFloats(*ints), (std::vector<float>{1, -2, 3, 4, 5, 6}));
  EXPECT_EQ(denseFloat32Array(std::vector<float>{7}, {})->count(), 1);

  // A broadcast view stores fewer values than it has elements: read element by element.
  float three = 3.0f;
  EXPECT_EQ(denseFloats(*MLMultiArray::wrap(&three, {4}, DataType::Float32, {0})), (std::vector<float>{3, 3, 3, 3}));

  // Padded rows: the leading elements come through the strides, whatever the type.
  auto padded = MLMultiArray::make({2, 3}, DataType::Float32, {4, 1});
  auto half = MLMultiArray::make({2, 3}, DataType::Float16);
  for (int i = 0; i < 6; ++i) {
    padded->setValue(i, i + 0.5);
    half->setValue(i, i + 0.5);
  }
  EXPECT_EQ(leadingFloats(*padded, 5), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f}));
  EXPECT_EQ(leadingFloats(*half, 4), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
  EXPECT_TRUE(leadingFloats(*padded, 0).empty());
}

TEST(FeatureProviderTest, ChainAndBatch) {
  auto x = MLMultiArray::make({4}, DataType::Float32);
  auto y = MLMultiArray::make({4}, DataType::Float32);
  coreml::MLDictionaryFeatureProvider output({{"embeddings", MLFeatureValue(x)}});

  auto chained = ZeroCopyDiarizerFeatureProvider::chain(output, "embeddings", "input",
                                                        {{"input", MLFeatureValue(y)}, {"mask", MLFeatureValue(y)}});
  ASSERT_NE(chained, nullptr);
  EXPECT_EQ(chained->featureNames(), (std::set<std::string>{"input", "mask"}));
  EXPECT_EQ(chained->featureValue("input")->multiArrayValue(), x);  // same array, not a copy
  EXPECT_FALSE(chained->featureValue("other").has_value());
  EXPECT_EQ(ZeroCopyDiarizerFeatureProvider::chain(output, "missing", "input"), nullptr);

  auto single = ZeroCopyFeatureProvider::chain(output, "embeddings", "next");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->featureNames(), (std::set<std::string>{"next"}));
  EXPECT_EQ(ZeroCopyFeatureProvider::chain(output, "missing", "next"), nullptr);

  auto batch = ZeroCopyDiarizerFeatureProvider::batch({x, y, x}, {y, x});
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[1]->featureValue("waveform")->multiArrayValue(), y);
  EXPECT_EQ(batch[1]->featureValue("mask")->multiArrayValue(), x);
}

TEST(LogitsArgmaxTest, PicksFirstMaximumPerFrame) {
  for (DataType type : {DataType::Float32, DataType::Float16}) {
    auto logits = ANEMemoryUtils::createAlignedArray({1, 3, 4}, type, true);  // frame step 16
    const std::vector<float> values{0.1f, 0.7f, 0.7f, 0.2f, 1, 2, 3, 4, 5, -1, -2, -3};
    for (int i = 0; i < 12; ++i) logits->setValue(i, values[i]);
    EXPECT_EQ(LogitsArgmax::argmaxPerFrame(*logits, 3), (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(LogitsArgmax::argmaxPerFrame(*logits, 2), (std::vector<int>{1, 3}));
    EXPECT_TRUE(LogitsArgmax::argmaxPerFrame(*logits, 0).empty());
    EXPECT_THROW(LogitsArgmax::argmaxPerFrame(*logits, 4), ASRError);
  }
  EXPECT_THROW(LogitsArgmax::argmaxPerFrame(*MLMultiArray::make({3, 4}, DataType::Float32), 1), ASRError);
}

TEST(CompatPredictionTest, RunsATinyModelOnCachedInputs) {
  const ::platform::testing::TempDir scratch("compat-prediction");
  const std::filesystem::path dir = scratch.path();
  coreml::testing::ModelBuilder builder;
  auto x = builder.input("waveform", DataType::Float32, {1, 16});
  auto m = builder.input("mask", DataType::Float32, {1, 16});
  builder.output("masked", builder.op("mul", {{"x", x}, {"y", m}}));
  builder.write(dir / "Tiny.mlmodelc");
  auto model = coreml::MLModel::load(dir / "Tiny.mlmodelc");

  MLArrayCache cache;
  auto waveform = cache.getArray({1, 16}, DataType::Float32);
  auto mask = cache.getArray({1, 16}, DataType::Float32);
  for (int i = 0; i < 16; ++i) waveform->setValue(i, i);
  resetData(*mask, 0.5);
  auto inputs = ZeroCopyDiarizerFeatureProvider::batch({waveform}, {mask});
  auto output = compatPrediction(*model, inputs[0]).get();
  auto masked = output->multiArray("masked");
  ASSERT_NE(masked, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(masked->value(i), i * 0.5);

  // Errors of the prediction come back through the future.
  auto missing = std::make_shared<ZeroCopyFeatureProvider>(std::map<std::string, MLFeatureValue>{});
  auto failing = compatPrediction(*model, missing);
  EXPECT_ANY_THROW(failing.get());
}

}  // namespace model_arrays_test
}  // namespace
}  // namespace sonveil
