#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/ml_multi_array.h"
#include "platform/coreml/tensor.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace multi_array_storage_test {

TEST(MultiArrayStorageTest, CapacityBoundsViewsOfPaddedStorage) {
  // 2 rows of 5 padded to 16: the strides span 21 elements, the storage holds 32.
  void* storage = std::aligned_alloc(64, 128);
  bool released = false;
  {
    auto array = MLMultiArray::wrap(storage, {2, 5}, DataType::Float32, {16, 1}, 32, [&](void* p) {
      released = true;
      std::free(p);
    });
    EXPECT_EQ(array->storageElementCount(), 21);
    EXPECT_EQ(array->storageCapacity(), 32);
    auto tail = MLMultiArray::view(array, 16, {16}, {1});  // reaches the trailing padding
    EXPECT_EQ(tail->storageCapacity(), 16);
    EXPECT_THROW(MLMultiArray::view(array, 17, {16}, {1}), MLModelError);
  }
  EXPECT_TRUE(released);

  void* small = std::aligned_alloc(64, 64);
  EXPECT_THROW(MLMultiArray::wrap(small, {2, 5}, DataType::Float32, {16, 1}, 20, nullptr), MLModelError);
  std::free(small);
  // Owned storage offers only what its strides span, whatever the allocation's rounding.
  EXPECT_EQ(MLMultiArray::make({2, 5}, DataType::Float32, {16, 1})->storageCapacity(), 21);
  EXPECT_EQ(MLMultiArray::make({3}, DataType::Float32)->storageCapacity(), 3);
}

// Large buffers of dead tensors and arrays go to later ones: they must come back holding only
// what their new owner asked for, and go when a model is unloaded.
TEST(MultiArrayStorageTest, KeptBuffersComeBackCleanAndGoOnUnload) {
  using rt::Tensor;
  constexpr int64_t kLarge = int64_t{1} << 19;  // 2 MiB of floats
  test::TempDir dir;
  testing::ModelBuilder b;
  b.output("y", b.op("relu", {{"x", b.input("x", DataType::Float32, {4})}}));
  b.write(dir.path() / "m.mlmodelc");
  auto model = MLModel::load(dir.path() / "m.mlmodelc");
  rt::releaseKeptBuffers();

  const float* first = nullptr;
  {
    Tensor t = Tensor::floats(rt::ScalarType::Fp32, {kLarge}, 5.0f);
    first = t.f.data();
  }
  EXPECT_GE(rt::keptBufferBytes(), kLarge * 4);
  {
    auto a = MLMultiArray::make({kLarge}, DataType::Float32);
    const auto offset = a->data<float>() - first;
    EXPECT_TRUE(offset >= 0 && offset < 16) << "the dead tensor's buffer is reused";
    EXPECT_TRUE(std::all_of(a->data<float>(), a->data<float>() + kLarge, [](float v) { return v == 0.0f; }));
    std::fill(a->data<float>(), a->data<float>() + kLarge, 9.0f);
  }
  Tensor u = Tensor::floats(rt::ScalarType::Fp32, {kLarge}, 2.0f);
  EXPECT_TRUE(std::all_of(u.f.begin(), u.f.end(), [](float v) { return v == 2.0f; }));
  // Copies own their values; a tensor given a new value lets its old buffer go to the pool.
  Tensor copy = u;
  EXPECT_NE(copy.f.data(), u.f.data());
  EXPECT_EQ(copy.f, u.f);
  copy = Tensor::floats(rt::ScalarType::Fp32, {3}, 1.0f);
  EXPECT_EQ(copy.f, (std::vector<float>{1, 1, 1}));
  EXPECT_GE(rt::keptBufferBytes(), kLarge * 4);
  // A request far smaller than every kept buffer gets a fresh one.
  Tensor small = Tensor::floats(rt::ScalarType::Fp32, {kLarge / 2}, 3.0f);
  EXPECT_GE(rt::keptBufferBytes(), kLarge * 4);

  model.reset();
  EXPECT_EQ(rt::keptBufferBytes(), 0);
}

// Results that ops write whole take kept buffers without clearing them: nothing of what a
// buffer held before may show in a result. The pool is filled with NaN between two runs of the
// same prediction; the second must give the first's bits.
TEST(MultiArrayStorageTest, ResultsWrittenWholeShowNothingOfWhatTheirBufferHeld) {
  constexpr int64_t n = 512;
  test::TempDir dir;
  testing::ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {n, n});
  auto w = b.constant("w", test::randomValues(n * n, 41), {n, n});
  b.output("linear", b.op("linear", {{"x", x}, {"weight", w}}));
  b.output("matmul", b.op("matmul", {{"x", x}, {"y", w}}));
  b.output("transpose", b.op("transpose", {{"x", x}, {"perm", testing::ints({1, 0})}}));
  b.output("silu", b.op("silu", {{"x", x}}));
  b.output("sigmoid", b.op("sigmoid", {{"x", x}}));
  b.output("exp", b.op("exp", {{"x", x}}));
  b.output("tanh", b.op("tanh", {{"x", x}}));
  b.output("sum", b.op("add", {{"x", x}, {"y", w}}));
  b.write(dir.path() / "m.mlmodelc");
  auto model = MLModel::load(dir.path() / "m.mlmodelc");
  const MLDictionaryFeatureProvider in({{"x", test::arrayOf(test::randomValues(n * n, 42), {n, n})}});
  std::map<std::string, std::vector<float>> first;
  {
    auto result = model->prediction(in);
    for (const auto& [name, value] : result->dictionary()) first[name] = value.multiArrayValue()->toFloatVector();
  }
  rt::releaseKeptBuffers();
  {
    std::vector<rt::Tensor> poison;
    for (int k = 0; k < 12; ++k) poison.push_back(rt::Tensor::floats(rt::ScalarType::Fp32, {n * n}, NAN));
  }
  EXPECT_GE(rt::keptBufferBytes(), 12 * n * n * 4);
  auto second = model->prediction(in);
  for (const auto& [name, values] : first) EXPECT_EQ(second->multiArray(name)->toFloatVector(), values) << name;
}

}  // namespace multi_array_storage_test
}  // namespace
}  // namespace coreml
