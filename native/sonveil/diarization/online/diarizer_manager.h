#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/common/diarization_result.h"
#include "sonveil/diarization/online/diarizer_models.h"
#include "sonveil/diarization/online/embedding_extractor.h"
#include "sonveil/diarization/online/segmentation_processor.h"
#include "sonveil/diarization/online/speaker_manager.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_validation.h"

namespace sonveil {

// Diarizes 16 kHz mono audio in chunks of whole seconds (10 s by default): per chunk the
// segmentation model gives three local speakers' activity per 0.016875 s frame, one embedding
// per local speaker comes from the frames where it talks alone, and the speaker database maps
// each embedding to a known or new global speaker; the frames of each assigned speaker become
// timed segments in absolute seconds. The database lives as long as the manager, so ids stay
// stable across chunks and calls. No lock: one caller at a time. Log category "Diarizer".
class DiarizerManager {
 public:
  static constexpr int sampleRate = DiarizerModels::sampleRate;
  static constexpr int segmentationSamples = DiarizerModels::segmentationSamples;  // the segmentation model's input
  static constexpr double frameStep = 0.016875;
  static constexpr double frameDuration = 0.0619375;

  // The database thresholds are clusteringThreshold × 1.2 and × 0.8.
  explicit DiarizerManager(DiarizerConfig config = DiarizerConfig::defaultConfig());

  const DiarizerConfig& config() const { return config_; }
  // config().validate(): run it before fetching or loading the models for this manager (the
  // adapter does); performCompleteDiarization runs it too.
  void validate() const { config_.validate(); }
  bool isAvailable() const { return models_.has_value(); }
  std::shared_ptr<coreml::MLModel> segmentationModel() const;
  const SegmentationProcessor& segmentationProcessor() const { return segmentationProcessor_; }
  std::optional<EmbeddingExtractor> embeddingExtractor;
  SpeakerManager speakerManager;

  void initialize(DiarizerModels models);
  // Drops the models; the extractor and the speaker database stay.
  void cleanup();

  bool validateEmbedding(std::span<const float> embedding) const;
  AudioValidationResult validateAudio(std::span<const float> samples) const;
  // Seeds the database (mode skip, permanent records preserved).
  void initializeKnownSpeakers(const std::vector<Speaker>& speakers);

  // One embedding of all the samples (a mask of ones over the model's frames).
  std::vector<float> extractSpeakerEmbedding(std::span<const float> samples) const;

  // Audio at another rate is resampled to 16 kHz first; `atTime` is the time of the first
  // sample. The progress callback receives the fraction done after each chunk and a final 1.0.
  // DiarizerError::notInitialized without models, then refuses a configuration as validate()
  // does, before anything changes. A negative step (overlap above the duration) processes no
  // chunk: the result has no segments.
  DiarizationResult performCompleteDiarization(std::span<const float> samples, int sampleRate = 16000,
                                               double atTime = 0,
                                               const std::function<void(double)>& progressHandler = nullptr);

 private:
  struct ChunkTimings {
    double segmentation = 0;
    double embedding = 0;
    double assignment = 0;
  };
  struct ChunkResult {
    std::vector<TimedSpeakerSegment> segments;
    ChunkTimings timings;
  };

  ChunkResult processChunk(std::span<const float> chunk, std::vector<float>& buffer, int64_t chunkSize,
                           double chunkOffset);
  std::vector<TimedSpeakerSegment> timedSegments(const std::vector<std::vector<float>>& frames, double windowStart,
                                                 const std::vector<std::vector<float>>& embeddings,
                                                 const std::vector<std::string>& speakerIds,
                                                 const std::vector<float>& activities) const;

  AppLogger logger_{"Diarizer"};
  DiarizerConfig config_;
  std::optional<DiarizerModels> models_;
  SegmentationProcessor segmentationProcessor_;
  AudioValidation audioValidation_;
  ANEMemoryOptimizer memoryOptimizer_;
};

}  // namespace sonveil
