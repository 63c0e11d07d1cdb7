#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/diarization/offline/offline_diarizer_config.h"
#include "sonveil/diarization/offline/plda_transform.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// Fixed FBank framing: frame f covers samples [f × 160, f × 160 + 400).
struct SilenceAwareFbank {
  static constexpr int64_t hop = 160;
  static constexpr int64_t frameLength = 400;

  // A frame is silent when all its samples are exactly zero or it lies beyond the audio.
  static std::vector<bool> silentFrames(const float* audio, int64_t sampleCount,
                                        int64_t frameCount);
  // Subtracts from every frame of each band the band's mean over the non-silent frames.
  // Changes nothing (false) unless some but not all frames are silent.
  static bool recenter(float* features, int64_t bandCount, int64_t bandStride,
                       int64_t frameStride, const std::vector<bool>& silent);
};

// Runs the FBank and embedding models: validates their inputs and outputs at construction,
// prepares their input arrays, recentres FBank output on the real audio and embeds spans.
// Copies share the models. Not for use from two threads at once.
class OfflineEmbeddingExtractor {
 public:
  // Throws OfflineDiarizationError::modelNotLoaded with the contract message when a required
  // input or output is missing or of the wrong kind (the message is logged first).
  OfflineEmbeddingExtractor(std::shared_ptr<coreml::MLModel> fbankModel,
                            std::shared_ptr<coreml::MLModel> embeddingModel,
                            PLDATransform pldaTransform, OfflineDiarizerConfig config);

  // Embedding of [startSeconds, endSeconds), tiled over one window; no PLDA projection.
  std::vector<float> embedSpan(const AudioSampleSource& audioSource, double startSeconds,
                               double endSeconds) const;

  // Aligned inputs (rows padded to a multiple of 16 elements) holding the first values in
  // logical order, zeros elsewhere. Throws DiarizerError::memoryAllocationFailed.
  coreml::MLMultiArrayPtr prepareFbankInput(const float* chunkPointer, int64_t length) const;
  coreml::MLMultiArrayPtr runFbankModel(const coreml::MLMultiArrayPtr& audioArray) const;
  std::vector<coreml::MLMultiArrayPtr> runFbankBatch(
      const std::vector<coreml::MLMultiArrayPtr>& audioArrays) const;
  coreml::MLMultiArrayPtr prepareWeightsInput(const std::vector<float>& weights) const;
  std::vector<float> runEmbeddingModel(const coreml::MLMultiArrayPtr& fbankFeatures,
                                       const coreml::MLMultiArrayPtr& weightsArray) const;
  // Recentres a rank-4 Float32 FBank output in place on the frames that hold audio.
  static void recenterOnSignal(coreml::MLMultiArray& features, const coreml::MLMultiArray& audio);
  static std::vector<float> tiledWindow(const std::vector<float>& samples, int64_t length);
  static void emitProfileLog(const std::string& line);

  // Shape resolution from a model's declared input.
  static int64_t resolveElementCount(const coreml::MLFeatureDescription* constraint,
                                     int64_t fallback);
  static int64_t dimensionHint(const coreml::MLFeatureDescription& constraint);
  static std::vector<int64_t> defaultShape(int64_t dimensionHint, int64_t minimumCount,
                                           int64_t lastDimension);
  static std::vector<int64_t> sanitizedShape(const std::vector<int64_t>& shape,
                                             const std::vector<int64_t>& fallback);
  static std::vector<int64_t> sanitizedShape(const coreml::MLFeatureDescription& constraint,
                                             const std::vector<int64_t>& fallback);

  const std::shared_ptr<coreml::MLModel>& fbankModel() const { return fbankModel_; }
  const std::shared_ptr<coreml::MLModel>& embeddingModel() const { return embeddingModel_; }
  const PLDATransform& pldaTransform() const { return pldaTransform_; }
  const OfflineDiarizerConfig& config() const { return config_; }
  const AppLogger& logger() const { return logger_; }
  const std::vector<int64_t>& fbankInputShape() const { return fbankInputShape_; }
  const std::vector<int64_t>& weightInputShape() const { return weightInputShape_; }
  int64_t audioSampleCount() const { return audioSampleCount_; }
  int64_t weightFrameCount() const { return weightFrameCount_; }
  int64_t modelBatchLimit() const { return modelBatchLimit_; }
  int64_t windowSamples() const { return windowSamples_; }
  // Buffer pool made by this construction and shared by its copies.
  ANEMemoryOptimizer& memoryOptimizer() const { return *memoryOptimizer_; }

  static constexpr const char* fbankInputName = "audio";
  static constexpr const char* fbankOutputName = "fbank_features";
  static constexpr const char* fbankFeatureName = "fbank_features";
  static constexpr const char* weightInputName = "weights";
  static constexpr const char* embeddingOutputName = "embedding";

 private:
  std::shared_ptr<coreml::MLModel> fbankModel_;
  std::shared_ptr<coreml::MLModel> embeddingModel_;
  PLDATransform pldaTransform_;
  OfflineDiarizerConfig config_;
  AppLogger logger_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  std::vector<int64_t> fbankInputShape_;
  std::vector<int64_t> weightInputShape_;
  int64_t audioSampleCount_ = 1;
  int64_t weightFrameCount_ = 589;
  int64_t modelBatchLimit_ = 32;
  int64_t windowSamples_ = 0;
};

}  // namespace sonveil
