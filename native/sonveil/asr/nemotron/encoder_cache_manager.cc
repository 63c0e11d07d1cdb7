#include "sonveil/asr/nemotron/encoder_cache_manager.h"

namespace sonveil {

coreml::MLMultiArrayPtr EncoderCacheManager::createZeroArray(const std::vector<int64_t>& shape,
                                                             coreml::DataType dataType) {
  return coreml::MLMultiArray::make(shape, dataType);
}

EncoderCacheManager::Caches EncoderCacheManager::createInitialCaches(const CacheConfig& config) {
  Caches caches;
  caches.channel = createZeroArray(config.channelShape, coreml::DataType::Float32);
  caches.time = createZeroArray(config.timeShape, coreml::DataType::Float32);
  caches.len = createZeroArray(config.lenShape, coreml::DataType::Int32);
  return caches;
}

namespace {

coreml::MLMultiArrayPtr arrayNamed(const coreml::MLFeatureProvider& output, const std::string& name) {
  const auto value = output.featureValue(name);
  return value ? value->multiArrayValue() : nullptr;
}

}  // namespace

EncoderCacheManager::Caches EncoderCacheManager::extractCachesFromOutput(const coreml::MLFeatureProvider& output,
                                                                         const std::string& channelKey,
                                                                         const std::string& timeKey,
                                                                         const std::string& lenKey) {
  return {arrayNamed(output, channelKey), arrayNamed(output, timeKey), arrayNamed(output, lenKey)};
}

}  // namespace sonveil
