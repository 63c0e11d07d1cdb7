#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/diarization/offline/offline_diarizer_config.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// One decoded segmentation window.
struct SegmentationChunk {
  int64_t chunkIndex = 0;
  double chunkOffsetSeconds = 0;
  double frameDuration = 0;
  std::vector<std::vector<float>> logProbs;        // [F][C] log-softmax of the class scores
  std::vector<std::vector<float>> speakerWeights;  // [F][3] 1.0 where the slot is active
};

// Every decoded window of a run, in window order.
struct SegmentationOutput {
  std::vector<std::vector<std::vector<float>>> logProbs;
  std::vector<std::vector<std::vector<float>>> speakerWeights;
  int64_t numChunks = 0;
  int64_t numFrames = 0;  // F of the last decoded batch
  int64_t numSpeakers = 3;
  std::vector<double> chunkOffsets;
  double frameDuration = 0;
};

enum class SegmentationChunkContinuation { continueRun, stop };

// Slides the segmentation window over a recording, runs the powerset model on batches of up to
// 32 windows and decodes per-frame log-probabilities and the active local speaker slots.
class OfflineSegmentationProcessor {
 public:
  using ChunkHandler = std::function<SegmentationChunkContinuation(const SegmentationChunk&)>;

  OfflineSegmentationProcessor();

  // Calls `chunkHandler` (when given) once per decoded window, in order, until it answers
  // stop; segmentation itself always runs to the end. Throws noSpeechDetected for an empty
  // source, processingFailed for unusable model output, the model's and the source's errors,
  // and platform::CancellationError when `cancellation` is cancelled.
  SegmentationOutput process(const AudioSampleSource& audioSource,
                             const coreml::MLModel& segmentationModel,
                             const OfflineDiarizerConfig& config,
                             const ChunkHandler& chunkHandler = nullptr,
                             const platform::CancellationToken* cancellation = nullptr);

  // Class index → active local speaker slots.
  static const std::vector<std::vector<int>>& powerset();

  // Pool of the model input arrays: "offline_segmentation_warmup_<S>" and
  // "offline_segmentation_audio_<N>_<S>" (one per batch size met). Copies share it.
  ANEMemoryOptimizer& memoryOptimizer() const { return *memoryOptimizer_; }

 private:
  void warmUp(const coreml::MLModel& model, int64_t samplesPerWindow);

  AppLogger logger_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace sonveil
