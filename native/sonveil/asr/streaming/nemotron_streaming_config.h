#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sonveil {

// Model constants and stream geometry of one Nemotron streaming model folder, read from its
// "metadata.json". The parameterless construction describes the 2240 ms model; a file that
// lacks a key (or gives it a value of another type) gets the reading default, which describes
// the 1120 ms model for the three geometry fields.
struct NemotronStreamingConfig {
  // Hop of the mel front end: samples per mel frame whatever sampleRate says.
  static constexpr int64_t melHopSamples = 160;
  // Cache tensors above this many elements are refused as too large to allocate.
  static constexpr int64_t maxCacheElements = int64_t{1} << 30;

  int64_t sampleRate = 16000;
  int64_t melFeatures = 128;
  int64_t chunkMelFrames = 224;
  int64_t chunkMs = 2240;
  int64_t preEncodeCache = 9;
  int64_t totalMelFrames = 233;
  int64_t vocabSize = 1024;
  int64_t blankIdx = 1024;
  int64_t encoderDim = 1024;
  int64_t decoderHidden = 640;
  int64_t decoderLayers = 2;
  std::vector<int64_t> cacheChannelShape{1, 24, 70, 1024};
  std::vector<int64_t> cacheTimeShape{1, 24, 1024, 8};

  NemotronStreamingConfig() = default;
  // Reads "metadata.json". Read and parse errors are passed on as they come; a top level that
  // is not an object is ASRError::processingFailed("Invalid metadata.json format"). No range is
  // checked here (see validate()).
  explicit NemotronStreamingConfig(const std::filesystem::path& from);

  // chunkMelFrames × 160 (saturating instead of overflowing).
  int64_t chunkSamples() const;

  // The conditions the engines build their arrays on: chunk_mel_frames ≥ 1,
  // 0 ≤ pre_encode_cache ≤ total_mel_frames, total_mel_frames and blank_idx within int32,
  // mel_features, decoder_layers and decoder_hidden in 1...INT32_MAX, and cache shapes of
  // positive dimensions that can be allocated. Throws ASRError::processingFailed naming the first field that breaks them.
  void validate() const;

  bool operator==(const NemotronStreamingConfig&) const = default;
};

// Namespace of the Nemotron encoder; it has no members.
struct NemotronEncoder {
  NemotronEncoder() = delete;
};

}  // namespace sonveil
