#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Reusable model input arrays kept by shape and element type. Operations run one at a time, so
// one cache may be shared by any number of engines on any thread. Arrays taken out belong to
// the caller until given back and are not guarded.
class MLArrayCache {
 public:
  struct CacheKey {
    std::vector<int64_t> shape;
    coreml::DataType dataType;
    auto operator<=>(const CacheKey&) const = default;
  };

  explicit MLArrayCache(size_t maxCacheSize = 100);

  // The last array returned under the key (contents as its last user left them), else a new
  // zero-filled array in the Neural Engine layout that is not entered in the cache. Creation
  // errors (ANEMemoryUtils::ANEMemoryError, platform errors) are thrown.
  coreml::MLMultiArrayPtr getArray(const coreml::MLMultiArray::Shape& shape, coreml::DataType dataType);

  // Keeps the array under its own shape and type while that key holds fewer than
  // maxCacheSize / (number of keys) arrays; drops it silently otherwise.
  void returnArray(coreml::MLMultiArrayPtr array);

  // Replaces each key's list with fresh zero-filled arrays: 5 for a single entry, else
  // min(5, maxCacheSize / entries). An entry whose creation fails is skipped. Never throws.
  void prewarm(const std::vector<std::pair<coreml::MLMultiArray::Shape, coreml::DataType>>& shapes);

  void clear();

  size_t maxCacheSize() const { return maxCacheSize_; }
  // Arrays kept under a key, and the number of keys (for diagnostics and tests).
  size_t count(const coreml::MLMultiArray::Shape& shape, coreml::DataType dataType) const;
  size_t keyCount() const;

 private:
  mutable std::mutex lock_;
  std::map<CacheKey, std::vector<coreml::MLMultiArrayPtr>> cache_;
  size_t maxCacheSize_;
};

// The one process-wide cache (at most 100 arrays), created on first use.
MLArrayCache& sharedMLArrayCache();

}  // namespace sonveil
