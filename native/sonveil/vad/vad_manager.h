#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/vad/speech_segmentation.h"
#include "sonveil/vad/vad_error.h"
#include "sonveil/vad/vad_types.h"

namespace sonveil {

// Runs the recurrent speech-probability model on 16 kHz mono audio, one 4096-sample chunk per
// call, with caller-held state; streaming detection and offline segmentation sit on top.
// Every public operation takes the manager's lock, so one manager can serve several streams
// (the recorder's two sides) from several threads as long as each passes its own state.
// Operations block; callers that must not block run them on their own threads.
class VadManager {
 public:
  static constexpr int sampleRate = 16000;
  static constexpr int chunkSize = 4096;

  // Loads the model through the model registry into <base>/Models (base: the given directory,
  // else getDefaultBaseDirectory()). Registry and load errors are passed on unchanged.
  static std::shared_ptr<VadManager> create(const VadConfig& config,
                                            const ProgressHandler& progressHandler = {});
  static std::shared_ptr<VadManager> create(const VadConfig& config,
                                            const std::filesystem::path& modelDirectory,
                                            const ProgressHandler& progressHandler = {});
  // Around an already loaded model (null leaves the manager without a model).
  VadManager(const VadConfig& config, std::shared_ptr<coreml::MLModel> vadModel);

  VadManager(const VadManager&) = delete;
  VadManager& operator=(const VadManager&) = delete;

  bool isAvailable() const;
  const VadConfig& config() const { return config_; }
  const VadConfig& currentConfig() const { return config_; }

  // Whole file (any format the converter reads), a PCM buffer, or 16 kHz mono samples: one
  // result per chunk. Conversion errors are the converter's own.
  std::vector<VadResult> process(const std::filesystem::path& file);
  std::vector<VadResult> process(const AudioPCMBuffer& buffer);
  std::vector<VadResult> process(std::span<const float> samples);

  // Loads the model (see create) and makes it this manager's.
  void loadUnifiedModel(const std::optional<std::filesystem::path>& baseDirectory,
                        const ProgressHandler& progressHandler = {});
  // Application Support/Sonveil.
  static std::filesystem::path getDefaultBaseDirectory();

  // One chunk: padded with its last sample (zeros when empty) or cut to 4096 samples.
  VadResult processChunk(std::span<const float> chunk,
                         const std::optional<VadState>& inputState = std::nullopt);

  struct UnifiedModelOutput {
    float probability = 0;
    std::vector<float> hiddenState;
    std::vector<float> cellState;
  };
  // One model call on a prepared chunk.
  UnifiedModelOutput processUnifiedModel(std::span<const float> chunk, const VadState& state,
                                         const coreml::MLModel& model);

  // One result per 4096-sample chunk, the state carried from chunk to chunk.
  std::vector<VadResult> processAudioSamples(std::span<const float> samples);

  // Live detection: scores the chunk with the stream's model state, then decides.
  VadStreamState makeStreamState() const { return VadStreamState::initial(); }
  VadStreamResult processStreamingChunk(std::span<const float> chunk, const VadStreamState& state,
                                        const VadSegmentationConfig& config,
                                        bool returnSeconds = false, int timeResolution = 1);
  VadStreamResult streamingStateMachine(float probability, std::int64_t chunkSampleCount,
                                        const VadState& modelState, const VadStreamState& state,
                                        const VadSegmentationConfig& config, bool returnSeconds,
                                        int timeResolution) const;

  // Offline segmentation of a whole buffer.
  std::vector<VadSegment> segmentSpeech(std::span<const float> samples,
                                        const VadSegmentationConfig& config);
  std::vector<VadSegment> segmentSpeech(const std::vector<VadResult>& results,
                                        std::int64_t totalSamples,
                                        const VadSegmentationConfig& config) const;
  std::vector<std::vector<float>> segmentSpeechAudio(std::span<const float> samples,
                                                     const VadSegmentationConfig& config);
  std::vector<SpeechSampleRange> detectSpeechSampleRanges(std::span<const float> probabilities,
                                                          std::int64_t audioLengthSamples,
                                                          float threshold,
                                                          const VadSegmentationConfig& config) const;

  // Pool of the model input arrays ("vad_audio_input", "vad_hidden_state", "vad_cell_state").
  ANEMemoryOptimizer& memoryOptimizer() { return memoryOptimizer_; }

 private:
  VadResult processChunkLocked(std::span<const float> chunk,
                               const std::optional<VadState>& inputState);
  UnifiedModelOutput processUnifiedModelLocked(std::span<const float> chunk,
                                               const VadState& state,
                                               const coreml::MLModel& model);
  std::vector<VadResult> processAudioSamplesLocked(std::span<const float> samples);

  AppLogger logger_{"VadManager"};
  VadConfig config_;
  AudioConverter audioConverter_;
  mutable std::mutex mutex_;
  std::shared_ptr<coreml::MLModel> model_;
  // Holds the three model inputs, made once and reused for every chunk of every stream.
  ANEMemoryOptimizer memoryOptimizer_;
};

// The first multi-array output named exactly like one of `wanted`, else the first whose
// lower-cased name contains a lower-cased wanted name (in the provider's order of names).
coreml::MLMultiArrayPtr findMultiArrayFeature(const coreml::MLFeatureProvider& result,
                                              const std::vector<std::string>& wanted);

}  // namespace sonveil
