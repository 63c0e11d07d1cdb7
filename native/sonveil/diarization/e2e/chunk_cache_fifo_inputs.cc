#include "sonveil/diarization/e2e/chunk_cache_fifo_inputs.h"

#include <map>
#include <string>

namespace sonveil {

ChunkCacheFifoInputs::ChunkCacheFifoInputs(std::shared_ptr<ANEMemoryOptimizer> optimizer, std::int64_t chunkFrames,
                                           std::int64_t melFeatures, std::int64_t spkcacheLen, std::int64_t fifoLen,
                                           std::int64_t dims)
    : optimizer_(std::move(optimizer)) {
  using coreml::DataType;
  chunk_ = optimizer_->createAlignedArray({1, chunkFrames, melFeatures}, DataType::Float32);
  fifo_ = optimizer_->createAlignedArray({1, fifoLen, dims}, DataType::Float32);
  spkcache_ = optimizer_->createAlignedArray({1, spkcacheLen, dims}, DataType::Float32);
  chunkLength_ = optimizer_->createAlignedArray({1}, DataType::Int32);
  fifoLength_ = optimizer_->createAlignedArray({1}, DataType::Int32);
  spkcacheLength_ = optimizer_->createAlignedArray({1}, DataType::Int32);
}

coreml::MLDictionaryFeatureProvider ChunkCacheFifoInputs::fill(std::span<const float> chunk, std::int32_t chunkLength,
                                                              std::span<const float> spkcache,
                                                              std::int32_t spkcacheLength,
                                                              std::span<const float> fifo,
                                                              std::int32_t fifoLength) const {
  optimizer_->optimizedCopy(chunk, *chunk_, 0, true);
  optimizer_->optimizedCopy(fifo, *fifo_, 0, true);
  optimizer_->optimizedCopy(spkcache, *spkcache_, 0, true);
  chunkLength_->data<std::int32_t>()[0] = chunkLength;
  fifoLength_->data<std::int32_t>()[0] = fifoLength;
  spkcacheLength_->data<std::int32_t>()[0] = spkcacheLength;
  return coreml::MLDictionaryFeatureProvider(std::map<std::string, coreml::MLFeatureValue>{
      {"chunk", chunk_},
      {"chunk_lengths", chunkLength_},
      {"spkcache", spkcache_},
      {"spkcache_lengths", spkcacheLength_},
      {"fifo", fifo_},
      {"fifo_lengths", fifoLength_},
  });
}

}  // namespace sonveil
