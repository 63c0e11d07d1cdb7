#include "sonveil/runtime/ane_memory_optimizer.h"

#include <algorithm>
#include <cstring>

#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using coreml::DataType;
using coreml::MLMultiArray;
using coreml::MLMultiArrayPtr;

MLMultiArrayPtr ANEMemoryOptimizer::createAlignedArray(const MLMultiArray::Shape& shape, DataType dataType) const {
  try {
    return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
  } catch (const std::exception&) {
    throw DiarizerError::memoryAllocationFailed();
  }
}

MLMultiArrayPtr ANEMemoryOptimizer::getPooledBuffer(const std::string& key, const MLMultiArray::Shape& shape,
                                                    DataType dataType) {
  std::lock_guard<std::mutex> lock(bufferLock_);
  auto found = bufferPool_.find(key);
  if (found != bufferPool_.end() && found->second->shape() == shape && found->second->dataType() == dataType)
    return found->second;
  auto array = createAlignedArray(shape, dataType);
  bufferPool_[key] = array;
  return array;
}

void ANEMemoryOptimizer::initializePooledBuffer(const std::string& key, const MLMultiArray::Shape& shape,
                                                DataType dataType) {
  std::lock_guard<std::mutex> lock(bufferLock_);
  auto array = createAlignedArray(shape, dataType);
  bufferPool_[key] = std::move(array);
}

void ANEMemoryOptimizer::clearBufferPool() {
  std::lock_guard<std::mutex> lock(bufferLock_);
  bufferPool_.clear();
}

size_t ANEMemoryOptimizer::pooledBufferCount() const {
  std::lock_guard<std::mutex> lock(bufferLock_);
  return bufferPool_.size();
}

void ANEMemoryOptimizer::optimizedCopy(std::span<const float> values, MLMultiArray& destination, int64_t offset,
                                       bool pad) const {
  if (destination.dataType() != DataType::Float32) return;
  // Positions are storage positions; never go past what the storage holds.
  const int64_t count = std::min(destination.count(), destination.storageCapacity());
  if (offset < 0 || offset > count) return;
  const int64_t room = count - offset;
  const int64_t n = std::min<int64_t>(room, static_cast<int64_t>(values.size()));
  float* data = destination.data<float>();
  if (n > 0) std::memcpy(data + offset, values.data(), static_cast<size_t>(n) * sizeof(float));
  if (pad && offset + n < count)
    std::memset(data + offset + n, 0, static_cast<size_t>(count - offset - n) * sizeof(float));
}

MLMultiArrayPtr ANEMemoryOptimizer::createZeroCopyView(const MLMultiArrayPtr& source, const MLMultiArray::Shape& shape,
                                                       int64_t offset) const {
  if (!source || offset < 0) throw DiarizerError::invalidArrayBounds();
  for (int64_t d : shape)
    if (d < 0) throw DiarizerError::invalidArrayBounds();
  const auto strides = ANEMemoryUtils::calculateOptimalStrides(shape);
  const int64_t needed = shape.empty() ? 0 : strides[0] * shape[0];
  const int64_t available = source->shape().empty() ? 0 : source->strides()[0] * source->shape()[0];
  if (available < offset + needed) throw DiarizerError::invalidArrayBounds();
  return MLMultiArray::view(source, offset, shape, strides);
}

}  // namespace sonveil
