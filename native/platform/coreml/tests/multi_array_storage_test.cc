#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/ml_multi_array.h"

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

}  // namespace multi_array_storage_test
}  // namespace
}  // namespace coreml
