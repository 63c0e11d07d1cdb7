#pragma once

#include <cstdint>
#include <optional>

#include "sonveil/diarization/e2e/sortformer_model_names.h"

namespace sonveil {

// The values of the streaming Sortformer diarizer a caller may tune, all sizes in model frames
// (80 ms); the defaults are those of the default variant (fastV2_1).
struct SortformerTunables {
  std::optional<ModelNames::Sortformer::Variant> modelVariant = ModelNames::Sortformer::Variant::fastV2_1;
  ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
  std::int64_t chunkLen = 6;
  std::int64_t chunkLeftContext = 1;
  std::int64_t chunkRightContext = 7;
  std::int64_t fifoLen = 40;
  std::int64_t spkcacheLen = 188;
  std::int64_t spkcacheUpdatePeriod = 31;
  float silenceThreshold = 0.2f;
  std::int64_t spkcacheSilFramesPerSpk = 3;
  float predScoreThreshold = 0.25f;
  float scoresBoostLatest = 0.05f;
  float strongBoostRate = 0.75f;
  float weakBoostRate = 1.5f;
  float minPosScoresRate = 0.5f;
  bool debugMode = false;

  bool operator==(const SortformerTunables&) const = default;
};

// Settings of the streaming Sortformer diarizer: the tunables plus what describes the model
// (numSpeakers, preEncoderDims, subsamplingFactor, sampleRate, melWindow, melStride,
// melFeatures and maxIndex, not meant to be changed). Each model variant was exported for one
// chunk geometry; `ModelNames::Sortformer::Variant::defaultConfiguration()` gives it and the
// presets below are those values.
struct SortformerConfig : SortformerTunables {
  using Tunables = SortformerTunables;

  std::int64_t numSpeakers = 4;
  std::int64_t preEncoderDims = 512;
  std::int64_t subsamplingFactor = 8;
  std::int64_t sampleRate = 16000;
  std::int64_t melWindow = 400;
  std::int64_t melStride = 160;
  std::int64_t melFeatures = 128;
  std::int64_t maxIndex = 99999;

  SortformerConfig() = default;
  // Stores the values with three corrections: chunkLen at least 1, spkcacheLen at least
  // (spkcacheSilFramesPerSpk + 1) * 4, spkcacheUpdatePeriod within [chunkLen, fifoLen + chunkLen].
  // Writing fields afterwards applies no correction.
  explicit SortformerConfig(const Tunables& values);

  // Presets, built once from the variants' export geometry.
  static const SortformerConfig& defaults();  // fastV2_1
  static const SortformerConfig& fastV2();
  static const SortformerConfig& fastV2_1();
  static const SortformerConfig& balancedV2();
  static const SortformerConfig& balancedV2_1();
  static const SortformerConfig& highContextV2();
  static const SortformerConfig& highContextV2_1();
  static const SortformerConfig& efficientV2_1();

  // subsamplingFactor * melStride / sampleRate in single precision: 0.08 s.
  float frameDurationSeconds() const {
    return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
  }
  // Mel frames of one model input window, and of one chunk core.
  std::int64_t chunkMelFrames() const { return (chunkLen + chunkLeftContext + chunkRightContext) * subsamplingFactor; }
  std::int64_t coreFrames() const { return chunkLen * subsamplingFactor; }

  // The sizes a model's inputs and the cache update are built from, checked before any model is
  // fetched or opened: chunkLen and spkcacheUpdatePeriod at least 1, the contexts, fifoLen,
  // spkcacheLen and spkcacheSilFramesPerSpk not negative, the model constants at least 1, and
  // the input arrays within 32-bit lengths. The thresholds and rates are not checked. Throws
  // SortformerError::configurationError naming the first field out of range.
  void validate() const;

  // Same window length in mel frames, FIFO and cache sizes (how the window is split is free).
  bool isCompatible(const SortformerConfig& other) const {
    return chunkMelFrames() == other.chunkMelFrames() && fifoLen == other.fifoLen && spkcacheLen == other.spkcacheLen;
  }

  bool operator==(const SortformerConfig&) const = default;
};

}  // namespace sonveil
