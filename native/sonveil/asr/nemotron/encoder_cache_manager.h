#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Creates and refreshes the cache tensors of cache-aware streaming encoders: a float channel
// cache, a float time cache and an int32 cache length. The engine holding them passes the three
// to every encoder call and replaces each one the call returned anew.
struct EncoderCacheManager {
  struct CacheConfig {
    std::vector<int64_t> channelShape;
    std::vector<int64_t> timeShape;
    std::vector<int64_t> lenShape;
  };

  struct Caches {
    coreml::MLMultiArrayPtr channel;
    coreml::MLMultiArrayPtr time;
    coreml::MLMultiArrayPtr len;

    bool complete() const { return channel && time && len; }
    // Takes each cache `fresh` holds; keeps the ones it lacks.
    void update(Caches&& fresh) {
      if (fresh.channel) channel = std::move(fresh.channel);
      if (fresh.time) time = std::move(fresh.time);
      if (fresh.len) len = std::move(fresh.len);
    }
  };

  // A new zero-filled array; a shape that cannot be made is thrown as the runtime's error.
  static coreml::MLMultiArrayPtr createZeroArray(const std::vector<int64_t>& shape, coreml::DataType dataType);
  // All three or none.
  static Caches createInitialCaches(const CacheConfig& config);
  // Each entry is the named output's array, or null when the output lacks it (the caller then
  // keeps its previous tensor). Never throws.
  static Caches extractCachesFromOutput(const coreml::MLFeatureProvider& output, const std::string& channelKey,
                                        const std::string& timeKey, const std::string& lenKey);
};

}  // namespace sonveil
