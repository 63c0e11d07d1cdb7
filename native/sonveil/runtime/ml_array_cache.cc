#include "sonveil/runtime/ml_array_cache.h"

#include <algorithm>

#include "sonveil/runtime/ane_memory_utils.h"

namespace sonveil {

MLArrayCache::MLArrayCache(size_t maxCacheSize) : maxCacheSize_(maxCacheSize) {}

coreml::MLMultiArrayPtr MLArrayCache::getArray(const coreml::MLMultiArray::Shape& shape, coreml::DataType dataType) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto found = cache_.find(CacheKey{shape, dataType});
    if (found != cache_.end() && !found->second.empty()) {
      auto array = std::move(found->second.back());
      found->second.pop_back();
      return array;
    }
  }
  return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
}

void MLArrayCache::returnArray(coreml::MLMultiArrayPtr array) {
  if (!array) return;
  std::lock_guard<std::mutex> lock(lock_);
  const size_t share = maxCacheSize_ / std::max<size_t>(cache_.size(), 1);
  CacheKey key{array->shape(), array->dataType()};
  auto found = cache_.find(key);
  const size_t held = found == cache_.end() ? 0 : found->second.size();
  if (held >= share) return;
  if (found == cache_.end()) found = cache_.emplace(std::move(key), std::vector<coreml::MLMultiArrayPtr>{}).first;
  found->second.push_back(std::move(array));
}

void MLArrayCache::prewarm(const std::vector<std::pair<coreml::MLMultiArray::Shape, coreml::DataType>>& shapes) {
  if (shapes.empty()) return;
  const size_t perEntry = shapes.size() == 1 ? 5 : std::min<size_t>(5, maxCacheSize_ / shapes.size());
  for (const auto& [shape, dataType] : shapes) {
    std::vector<coreml::MLMultiArrayPtr> arrays;
    try {
      for (size_t i = 0; i < perEntry; ++i) arrays.push_back(ANEMemoryUtils::createAlignedArray(shape, dataType, true));
    } catch (const std::exception&) {
      continue;  // this entry is skipped; the key keeps what it had
    }
    std::lock_guard<std::mutex> lock(lock_);
    cache_[CacheKey{shape, dataType}] = std::move(arrays);
  }
}

void MLArrayCache::clear() {
  std::lock_guard<std::mutex> lock(lock_);
  cache_.clear();
}

size_t MLArrayCache::count(const coreml::MLMultiArray::Shape& shape, coreml::DataType dataType) const {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = cache_.find(CacheKey{shape, dataType});
  return found == cache_.end() ? 0 : found->second.size();
}

size_t MLArrayCache::keyCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return cache_.size();
}

MLArrayCache& sharedMLArrayCache() {
  static MLArrayCache* shared = new MLArrayCache(100);  // lives for the rest of the process
  return *shared;
}

}  // namespace sonveil
