#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace ane_memory_test {

using coreml::DataType;
using coreml::MLMultiArray;
using Shape = MLMultiArray::Shape;
using ANEMemoryUtils::ANEMemoryError;

struct LayoutCase {
  Shape shape;
  Shape strides;
  int64_t float32Bytes;  // allocated storage for Float32
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, StridesPadOnlyTheInnermostDimensionAndStorageIsAligned) {
  const auto& c = GetParam();
  EXPECT_EQ(ANEMemoryUtils::calculateOptimalStrides(c.shape), c.strides);
  auto array = ANEMemoryUtils::createAlignedArray(c.shape, DataType::Float32, true);
  EXPECT_EQ(array->shape(), c.shape);
  EXPECT_EQ(array->strides(), c.strides);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array->dataPointer()) % 64, 0u);
  EXPECT_EQ(array->storageCapacity() * 4, c.float32Bytes);
  for (int64_t i = 0; i < array->storageCapacity(); ++i) ASSERT_EQ(array->data<float>()[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(LayoutCase{{3}, {1}, 64}, LayoutCase{{2, 3, 5}, {48, 16, 1}, 384},
                                           LayoutCase{{1, 8, 30}, {256, 32, 1}, 1024},
                                           LayoutCase{{1, 128, 16}, {2048, 16, 1}, 8192},
                                           LayoutCase{{0}, {1}, 64}));

TEST(ANEMemoryUtilsTest, ElementSizesAndEmptyShape) {
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::Float16), 2);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::Float32), 4);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::Float64), 8);
  EXPECT_EQ(ANEMemoryUtils::getElementSize(DataType::Int32), 4);
  EXPECT_TRUE(ANEMemoryUtils::calculateOptimalStrides({}).empty());
  auto half = ANEMemoryUtils::createAlignedArray({2, 20}, DataType::Float16, true);
  EXPECT_EQ(half->strides(), (Shape{32, 1}));
  EXPECT_EQ(half->storageCapacity() * 2, 128);
}

TEST(ANEMemoryUtilsTest, NegativeDimensionIsAnInvalidShape) {
  try {
    ANEMemoryUtils::createAlignedArray({2, -1}, DataType::Float32, true);
    FAIL() << "expected an error";
  } catch (const ANEMemoryError& e) {
    EXPECT_EQ(e.errorCase(), ANEMemoryError::Case::invalidShape);
  }
}

TEST(ANEMemoryUtilsTest, ZeroCopyViewSharesStorageAndChecksBounds) {
  auto source = ANEMemoryUtils::createAlignedArray({1000}, DataType::Float32, true);
  auto view = ANEMemoryUtils::createZeroCopyView(source, 900, {100});
  view->setValue(0, 7.0);
  EXPECT_EQ(source->value(900), 7.0);
  try {
    ANEMemoryUtils::createZeroCopyView(source, 901, {100});
    FAIL() << "expected an error";
  } catch (const ANEMemoryError& e) {
    EXPECT_EQ(e.errorCase(), ANEMemoryError::Case::invalidShape);
  }
  EXPECT_THROW(ANEMemoryUtils::createZeroCopyView(source, -1, {10}), ANEMemoryError);
  // The view keeps its source's storage alive.
  source.reset();
  EXPECT_EQ(view->value(0), 7.0);
}

TEST(ANEMemoryUtilsTest, ZeroCopyViewMayReachIntoTrailingPadding) {
  // [2, 3, 5] spans 96 elements; a 16-wide row at 80 ends exactly at the end.
  auto source = ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::Float32, true);
  auto view = ANEMemoryUtils::createZeroCopyView(source, 80, {1, 16});
  EXPECT_EQ(view->count(), 16);
  Shape strides{1};
  EXPECT_THROW(ANEMemoryUtils::createZeroCopyView(source, 81, {16}, &strides), ANEMemoryError);
}

TEST(ANEMemoryUtilsTest, ConvertToFloat16) {
  auto source = ANEMemoryUtils::createAlignedArray({32}, DataType::Float32, true);
  for (int i = 0; i < 32; ++i) source->setValue(i, i * 0.5);
  auto half = ANEMemoryUtils::convertToFloat16(source);
  EXPECT_EQ(half->dataType(), DataType::Float16);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(half->value(i), i * 0.5);
  auto ints = ANEMemoryUtils::createAlignedArray({4}, DataType::Int32, true);
  try {
    ANEMemoryUtils::convertToFloat16(ints);
    FAIL() << "expected an error";
  } catch (const ANEMemoryError& e) {
    EXPECT_EQ(e.errorCase(), ANEMemoryError::Case::unsupportedDataType);
  }
}

TEST(ANEMemoryUtilsTest, StrideAwareCopyMovesRowsAndKeepsPadding) {
  auto dense = MLMultiArray::make({2, 3, 5}, DataType::Float32);
  for (int i = 0; i < 30; ++i) dense->setValue(i, i + 1);
  auto aligned = ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::Float32, false);
  for (int64_t i = 0; i < aligned->storageCapacity(); ++i) aligned->data<float>()[i] = -1.0f;
  ANEMemoryUtils::strideAwareCopy(*dense, *aligned);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(aligned->value(i), i + 1);
  EXPECT_EQ(aligned->data<float>()[5], -1.0f);   // padding of row 0
  EXPECT_EQ(aligned->data<float>()[95], -1.0f);  // padding of the last row

  // And back.
  auto back = MLMultiArray::make({2, 3, 5}, DataType::Float32);
  ANEMemoryUtils::strideAwareCopy(*aligned, *back);
  EXPECT_EQ(back->toFloatVector(), dense->toFloatVector());

  // Equal strides: one block.
  auto copy = ANEMemoryUtils::createAlignedArray({2, 3, 5}, DataType::Float32, true);
  ANEMemoryUtils::strideAwareCopy(*aligned, *copy);
  EXPECT_EQ(copy->toFloatVector(), dense->toFloatVector());
}

TEST(ANEMemoryUtilsTest, StrideAwareCopyRefusesMismatchedArrays) {
  auto a = ANEMemoryUtils::createAlignedArray({2, 5}, DataType::Float32, true);
  auto shapeDiffers = ANEMemoryUtils::createAlignedArray({5, 2}, DataType::Float32, true);
  auto typeDiffers = ANEMemoryUtils::createAlignedArray({2, 5}, DataType::Int32, true);
  auto transposed = MLMultiArray::make({2, 5}, DataType::Float32, {1, 2});
  a->setValue(0, 3.0);
  EXPECT_THROW(ANEMemoryUtils::strideAwareCopy(*a, *shapeDiffers), ANEMemoryError);
  EXPECT_THROW(ANEMemoryUtils::strideAwareCopy(*a, *typeDiffers), ANEMemoryError);
  EXPECT_THROW(ANEMemoryUtils::strideAwareCopy(*a, *transposed), ANEMemoryError);
  EXPECT_EQ(shapeDiffers->value(0), 0.0);
  EXPECT_EQ(transposed->value(0), 0.0);
}

TEST(ANEMemoryOptimizerTest, PoolReusesByKeyAndReplacesOnShapeOrType) {
  ANEMemoryOptimizer optimizer;
  auto first = optimizer.getPooledBuffer("input", {1, 160}, DataType::Float32);
  first->setValue(3, 2.5);
  auto again = optimizer.getPooledBuffer("input", {1, 160}, DataType::Float32);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->value(3), 2.5);

  auto reshaped = optimizer.getPooledBuffer("input", {1, 80}, DataType::Float32);
  EXPECT_NE(reshaped, first);
  EXPECT_EQ(reshaped->value(3), 0.0);
  auto retyped = optimizer.getPooledBuffer("input", {1, 80}, DataType::Float16);
  EXPECT_NE(retyped, reshaped);
  EXPECT_EQ(optimizer.getPooledBuffer("input", {1, 80}, DataType::Float16), retyped);
  EXPECT_EQ(optimizer.pooledBufferCount(), 1u);

  optimizer.initializePooledBuffer("input", {1, 80}, DataType::Float16);
  EXPECT_NE(optimizer.getPooledBuffer("input", {1, 80}, DataType::Float16), retyped);

  optimizer.clearBufferPool();
  EXPECT_EQ(optimizer.pooledBufferCount(), 0u);
  EXPECT_EQ(first->value(3), 2.5);  // callers keep their arrays
}

TEST(ANEMemoryOptimizerTest, FailedCreationIsAnAllocationErrorAndLeavesThePool) {
  ANEMemoryOptimizer optimizer;
  auto kept = optimizer.getPooledBuffer("k", {4}, DataType::Float32);
  try {
    optimizer.getPooledBuffer("k", {4, -2}, DataType::Float32);
    FAIL() << "expected an error";
  } catch (const DiarizerError& e) {
    EXPECT_EQ(e.errorCase(), DiarizerError::Case::memoryAllocationFailed);
    EXPECT_EQ(e.description(), "Failed to allocate ANE-aligned memory.");
  }
  EXPECT_THROW(optimizer.initializePooledBuffer("k", {int64_t{1} << 62, 1 << 20}, DataType::Float32),
               DiarizerError);
  EXPECT_EQ(optimizer.getPooledBuffer("k", {4}, DataType::Float32), kept);
}

TEST(ANEMemoryOptimizerTest, PoolIsSafeAcrossThreads) {
  ANEMemoryOptimizer optimizer;
  std::vector<std::thread> threads;
  std::vector<coreml::MLMultiArrayPtr> got(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) got[t] = optimizer.getPooledBuffer("shared", {1, 64}, DataType::Float32);
    });
  for (auto& thread : threads) thread.join();
  for (auto& array : got) EXPECT_EQ(array, got[0]);
}

TEST(ANEMemoryOptimizerTest, OptimizedCopyWritesWhatFitsAndPads) {
  ANEMemoryOptimizer optimizer;
  auto array = optimizer.createAlignedArray({16}, DataType::Float32);
  for (int i = 0; i < 16; ++i) array->setValue(i, -1);
  std::vector<float> ten(10);
  std::iota(ten.begin(), ten.end(), 1.0f);
  optimizer.optimizedCopy(ten, *array, 8, true);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(array->value(i), -1);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(array->value(i), i - 7);

  std::vector<float> four{9, 9, 9, 9};
  optimizer.optimizedCopy(four, *array, 2, true);
  EXPECT_EQ(array->value(1), -1);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(array->value(i), 9);
  for (int i = 6; i < 16; ++i) EXPECT_EQ(array->value(i), 0);

  // Out-of-range offsets and other element types leave the array untouched.
  optimizer.optimizedCopy(four, *array, 17, true);
  optimizer.optimizedCopy(four, *array, -1, true);
  EXPECT_EQ(array->value(15), 0);
  EXPECT_EQ(array->value(0), -1);
  auto ints = optimizer.createAlignedArray({4}, DataType::Int32);
  optimizer.optimizedCopy(four, *ints, 0, true);
  EXPECT_EQ(ints->value(0), 0);
}

TEST(ANEMemoryOptimizerTest, ZeroCopyViewBounds) {
  ANEMemoryOptimizer optimizer;
  auto source = optimizer.createAlignedArray({1000}, DataType::Float32);
  EXPECT_EQ(optimizer.createZeroCopyView(source, {100}, 900)->count(), 100);
  try {
    optimizer.createZeroCopyView(source, {100}, 901);
    FAIL() << "expected an error";
  } catch (const DiarizerError& e) {
    EXPECT_EQ(e.errorCase(), DiarizerError::Case::invalidArrayBounds);
  }
}

TEST(PrefetchTest, TouchesNonEmptyAndIgnoresEmptyArrays) {
  prefetchToNeuralEngine(*ANEMemoryUtils::createAlignedArray({0, 4}, DataType::Float32, true));
  prefetchToNeuralEngine(*ANEMemoryUtils::createAlignedArray({3, 4}, DataType::Float16, true));
}

}  // namespace ane_memory_test
}  // namespace
}  // namespace sonveil
