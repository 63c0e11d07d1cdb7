#include "sonveil/asr/streaming/nemotron_streaming_config.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/nemotron/nemotron_metadata_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

void readInteger(const nlohmann::json& object, const char* key, int64_t& field, int64_t fallback) {
  field = streaming_detail::integerAt(object, key).value_or(fallback);
}

void readShape(const nlohmann::json& object, const char* key, std::vector<int64_t>& field,
               std::vector<int64_t> fallback) {
  field = streaming_detail::integersAt(object, key).value_or(std::move(fallback));
}

[[noreturn]] void refuse(const std::string& problem) {
  throw ASRError::processingFailed("Invalid Nemotron configuration: " + problem);
}

// Positive and small enough for the int32 sizes the models take.
void requirePositive(const char* key, int64_t value) {
  if (const auto problem = streaming_detail::rangeProblem(key, value, 1, INT32_MAX)) refuse(*problem);
}

void requireAllocatableShape(const char* key, const std::vector<int64_t>& shape) {
  if (const auto problem = streaming_detail::shapeProblem(key, shape, NemotronStreamingConfig::maxCacheElements)) {
    refuse(*problem);
  }
}

}  // namespace

NemotronStreamingConfig::NemotronStreamingConfig(const std::filesystem::path& from) {
  const nlohmann::json root = nlohmann::json::parse(readWholeFile(from));
  if (!root.is_object()) throw ASRError::processingFailed("Invalid metadata.json format");
  readInteger(root, "sample_rate", sampleRate, 16000);
  readInteger(root, "mel_features", melFeatures, 128);
  readInteger(root, "chunk_mel_frames", chunkMelFrames, 112);
  readInteger(root, "chunk_ms", chunkMs, 1120);
  readInteger(root, "pre_encode_cache", preEncodeCache, 9);
  readInteger(root, "total_mel_frames", totalMelFrames, 121);
  readInteger(root, "vocab_size", vocabSize, 1024);
  readInteger(root, "blank_idx", blankIdx, 1024);
  readInteger(root, "encoder_dim", encoderDim, 1024);
  readInteger(root, "decoder_hidden", decoderHidden, 640);
  readInteger(root, "decoder_layers", decoderLayers, 2);
  readShape(root, "cache_channel_shape", cacheChannelShape, {1, 24, 70, 1024});
  readShape(root, "cache_time_shape", cacheTimeShape, {1, 24, 1024, 8});
}

int64_t NemotronStreamingConfig::chunkSamples() const {
  return streaming_detail::samplesOfFrames(chunkMelFrames, melHopSamples);
}

void NemotronStreamingConfig::validate() const {
  if (chunkMelFrames < 1) refuse("chunk_mel_frames must be at least 1, got " + std::to_string(chunkMelFrames));
  if (preEncodeCache < 0) refuse("pre_encode_cache must not be negative, got " + std::to_string(preEncodeCache));
  if (totalMelFrames < preEncodeCache) {
    refuse("total_mel_frames (" + std::to_string(totalMelFrames) + ") is below pre_encode_cache (" +
           std::to_string(preEncodeCache) + ")");
  }
  if (totalMelFrames > INT32_MAX) {
    refuse("total_mel_frames " + std::to_string(totalMelFrames) + " is outside the 32-bit range");
  }
  if (blankIdx < INT32_MIN || blankIdx > INT32_MAX) {
    refuse("blank_idx " + std::to_string(blankIdx) + " is outside the 32-bit range");
  }
  requirePositive("mel_features", melFeatures);
  requirePositive("decoder_layers", decoderLayers);
  requirePositive("decoder_hidden", decoderHidden);
  requireAllocatableShape("cache_channel_shape", cacheChannelShape);
  requireAllocatableShape("cache_time_shape", cacheTimeShape);
}

}  // namespace sonveil
