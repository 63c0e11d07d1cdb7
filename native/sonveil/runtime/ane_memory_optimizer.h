#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// A lock-protected pool of named model arrays in the Neural Engine layout (see
// ANEMemoryUtils), reused from one prediction to the next. Failures are DiarizerError.
// Hold it through a shared_ptr when several owners share one pool.
class ANEMemoryOptimizer {
 public:
  static constexpr int64_t aneAlignment = 64;
  static constexpr int64_t aneTileSize = 16;

  ANEMemoryOptimizer() = default;
  virtual ~ANEMemoryOptimizer() = default;
  ANEMemoryOptimizer(const ANEMemoryOptimizer&) = delete;
  ANEMemoryOptimizer& operator=(const ANEMemoryOptimizer&) = delete;

  // New zero-filled array in the Neural Engine layout. Throws
  // DiarizerError::memoryAllocationFailed whatever the creation failure.
  coreml::MLMultiArrayPtr createAlignedArray(const coreml::MLMultiArray::Shape& shape,
                                             coreml::DataType dataType) const;

  // The array pooled under `key` when its shape and type match (contents as last left);
  // otherwise a new zero-filled one that replaces the pooled entry. On failure the pool is
  // unchanged and DiarizerError::memoryAllocationFailed is thrown.
  coreml::MLMultiArrayPtr getPooledBuffer(const std::string& key, const coreml::MLMultiArray::Shape& shape,
                                          coreml::DataType dataType);

  // Always puts a new zero-filled array under `key`.
  void initializePooledBuffer(const std::string& key, const coreml::MLMultiArray::Shape& shape,
                              coreml::DataType dataType);

  // Drops the pool's references; arrays callers still hold stay valid.
  void clearBufferPool();

  // Writes values to storage positions offset.. of a Float32 array (no stride mapping), as
  // many as fit in count() - offset; with `pad`, zeroes the rest up to count(). Other element
  // types, and offsets outside 0..count(), leave the array untouched.
  void optimizedCopy(std::span<const float> values, coreml::MLMultiArray& destination, int64_t offset,
                     bool pad) const;

  // View in the Neural Engine layout `offset` elements into `source`. Throws
  // DiarizerError::invalidArrayBounds when it would end beyond the source's storage.
  coreml::MLMultiArrayPtr createZeroCopyView(const coreml::MLMultiArrayPtr& source,
                                             const coreml::MLMultiArray::Shape& shape, int64_t offset) const;

  // Number of pooled entries (for diagnostics).
  size_t pooledBufferCount() const;

 private:
  mutable std::mutex bufferLock_;
  std::map<std::string, coreml::MLMultiArrayPtr> bufferPool_;
};

}  // namespace sonveil
