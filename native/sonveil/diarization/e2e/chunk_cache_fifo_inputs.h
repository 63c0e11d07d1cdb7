#pragma once

#include <cstdint>
#include <span>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/ane_memory_optimizer.h"

namespace sonveil {

// The six inputs that the streaming Sortformer and the monolithic Nemotron 3 models share:
// "chunk" [1, chunk frames, mel bins], "spkcache" [1, cache, dims], "fifo" [1, fifo, dims]
// and their int32 "_lengths" [1], allocated once and refilled for every call.
class ChunkCacheFifoInputs {
 public:
  ChunkCacheFifoInputs(std::shared_ptr<ANEMemoryOptimizer> optimizer, std::int64_t chunkFrames,
                       std::int64_t melFeatures, std::int64_t spkcacheLen, std::int64_t fifoLen, std::int64_t dims);

  // Copies each list from the first element, zero-filling the rest and cutting what does not
  // fit, stores the lengths and returns the provider of the six inputs.
  coreml::MLDictionaryFeatureProvider fill(std::span<const float> chunk, std::int32_t chunkLength,
                                           std::span<const float> spkcache, std::int32_t spkcacheLength,
                                           std::span<const float> fifo, std::int32_t fifoLength) const;

 private:
  std::shared_ptr<ANEMemoryOptimizer> optimizer_;
  coreml::MLMultiArrayPtr chunk_, chunkLength_, spkcache_, spkcacheLength_, fifo_, fifoLength_;
};

}  // namespace sonveil
