#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/diarization/e2e/sortformer_model_names.h"
#include "sonveil/runtime/ane_memory_optimizer.h"

namespace sonveil {

// The whole-file Sortformer model's geometry: windows of 384 model frames (3072 mel frames),
// consecutive windows sharing `overlapOutputFrames` frames.
struct OfflineSortformerConfig {
  ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
  std::int64_t windowOutputFrames = 384;
  std::int64_t subsamplingFactor = 8;
  std::int64_t numSpeakers = 4;
  std::int64_t melFeatures = 128;
  std::int64_t sampleRate = 16000;
  std::int64_t melWindow = 400;
  std::int64_t melStride = 160;
  std::int64_t overlapOutputFrames = 100;

  OfflineSortformerConfig() = default;
  // Stored unchecked.
  OfflineSortformerConfig(ModelNames::Sortformer::ModelPrecision precision, std::int64_t overlapOutputFrames)
      : precision(precision), overlapOutputFrames(overlapOutputFrames) {}

  // fp16, overlap 100.
  static const OfflineSortformerConfig& offlineV2_1();

  float frameDurationSeconds() const {
    return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
  }
  std::int64_t windowMelFrames() const { return windowOutputFrames * subsamplingFactor; }

  bool operator==(const OfflineSortformerConfig&) const = default;
};

// The loaded whole-file model with its two reusable inputs: "mel" [1, 128, 3072] band-major and
// "mel_length" [1]. Copies share the model and the arrays: one call at a time across them.
class OfflineSortformerModels {
 public:
  // Throws the allocator's DiarizerError when an array cannot be made.
  OfflineSortformerModels(const OfflineSortformerConfig& config, std::shared_ptr<coreml::MLModel> main,
                          double compilationDuration);

  // A compiled .mlmodelc folder is loaded as it is; any other path is compiled first (the
  // compiled copy is removed once loaded).
  static OfflineSortformerModels load(const OfflineSortformerConfig& config, const std::filesystem::path& modelPath,
                                      coreml::MLComputeUnits computeUnits);
  // The precision's offline bundle from the hub, cached under `cacheDirectory` (default: the
  // models root).
  static OfflineSortformerModels loadFromHuggingFace(const OfflineSortformerConfig& config,
                                                     const std::optional<std::filesystem::path>& cacheDirectory,
                                                     coreml::MLComputeUnits computeUnits,
                                                     ProgressHandler progressHandler = nullptr,
                                                     const platform::CancellationToken& cancel = {});

  // One window: the first min(3072, validMelFrames) frames of `melTimeMajor` (128 values per
  // frame) go in transposed, the rest of the input is zeroed. Throws
  // SortformerError::inferenceFailed for a negative count, too few values, or a missing
  // "speaker_preds"; platform errors pass through.
  std::vector<float> runOffline(std::span<const float> melTimeMajor, std::int64_t validMelFrames) const;

  const std::shared_ptr<coreml::MLModel>& mainModel() const { return mainModel_; }
  double compilationDuration() const { return compilationDuration_; }
  const OfflineSortformerConfig& config() const { return config_; }

 private:
  std::shared_ptr<coreml::MLModel> mainModel_;
  double compilationDuration_;
  OfflineSortformerConfig config_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  coreml::MLMultiArrayPtr melArray_;
  coreml::MLMultiArrayPtr melLengthArray_;
};

}  // namespace sonveil
