#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>

#include "sonveil/diarization/e2e/diarizer_timeline.h"
#include "sonveil/diarization/e2e/offline_sortformer_models.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// Diarizes a complete recording with the whole-file model: one spectrogram, overlapping
// windows of 384 model frames, each window's speakers renumbered to agree with the windows
// before it, the windows merged into one probability track and handed to a new timeline.
// One lock guards the models and serializes whole runs; loading runs outside it.
class OfflineSortformerDiarizer {
 public:
  // Without a timeline configuration: DiarizerTimelineConfig::defaults(4, 0.08). A given one is
  // used unchanged (its speaker count must be the model's 4).
  explicit OfflineSortformerDiarizer(OfflineSortformerConfig config = OfflineSortformerConfig::offlineV2_1(),
                                     std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);

  const OfflineSortformerConfig& config() const { return config_; }
  const DiarizerTimelineConfig& timelineConfig() const { return timelineConfig_; }
  bool isAvailable() const;

  // A failed load leaves earlier models installed.
  void initialize(const std::filesystem::path& modelPath, coreml::MLComputeUnits computeUnits);
  void initializeFromHuggingFace(coreml::MLComputeUnits computeUnits, ProgressHandler progressHandler = nullptr,
                                 const platform::CancellationToken& cancel = {});
  void initialize(OfflineSortformerModels models);

  // `sourceSampleRate` absent: the samples are at 16 kHz already. Throws
  // SortformerError::notInitialized without models (also for empty input); an empty or too
  // short recording gives an empty timeline without a model call.
  DiarizerTimelinePtr processComplete(std::span<const float> samples,
                                      std::optional<double> sourceSampleRate = std::nullopt);
  // Any format and channel count the audio converter reads.
  DiarizerTimelinePtr processComplete(const std::filesystem::path& audioFile);

 private:
  AppLogger logger_{"OfflineSortformerDiarizer"};
  const OfflineSortformerConfig config_;
  const DiarizerTimelineConfig timelineConfig_;
  AudioMelSpectrogram melSpectrogram_;
  mutable std::mutex lock_;
  std::optional<OfflineSortformerModels> models_;
};

}  // namespace sonveil
