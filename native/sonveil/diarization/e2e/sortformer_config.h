#pragma once

#include <cstdint>
#include <optional>

#include "sonveil/hub/model_names_sortformer.h"

namespace sonveil {

// Settings of the streaming Sortformer diarizer. Each model variant was exported for one
// chunk geometry; `ModelNames::Sortformer::Variant::defaultConfiguration()` gives it and
// `isCompatible` checks a configuration against it. The defaults here are those of the
// default variant (fastV2_1).
struct SortformerConfig {
  std::optional<ModelNames::Sortformer::Variant> modelVariant = ModelNames::Sortformer::Variant::fastV2_1;
  ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
  std::int64_t numSpeakers = 4;
  std::int64_t preEncoderDims = 512;
  std::int64_t subsamplingFactor = 8;
  std::int64_t chunkLen = 6;
  std::int64_t chunkLeftContext = 1;
  std::int64_t chunkRightContext = 7;
  std::int64_t fifoLen = 40;
  std::int64_t spkcacheLen = 188;
  std::int64_t spkcacheUpdatePeriod = 31;
  std::int64_t spkcacheSilFramesPerSpk = 3;
  bool debugMode = false;
  std::int64_t sampleRate = 16000;
  std::int64_t melWindow = 400;
  std::int64_t melStride = 160;
  std::int64_t melFeatures = 128;
  float silenceThreshold = 0.2f;
  float predScoreThreshold = 0.25f;
  float scoresBoostLatest = 0.05f;
  float strongBoostRate = 0.75f;
  float weakBoostRate = 1.5f;
  float minPosScoresRate = 0.5f;
  std::int64_t maxIndex = 99999;
};

}  // namespace sonveil
