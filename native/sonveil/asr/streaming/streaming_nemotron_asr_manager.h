#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_models.h"
#include "sonveil/asr/streaming/streaming_nemotron_stream.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

// Live English recognizer on the Nemotron 0.6B cache-aware streaming RNN-T model, as one object:
// the loaded models (StreamingNemotronModels) and one stream on them (StreamingNemotronStream,
// which describes the decoding). For several sources on one set of models, use
// NemotronStreamingAdapter.
class StreamingNemotronAsrManager final : public StreamingAsrManager {
 public:
  using Prediction = StreamingPrediction;
  using FinishResult = StreamingNemotronStream::FinishResult;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  // Without a chunk size the 2240 ms repository is downloaded.
  explicit StreamingNemotronAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                       std::optional<NemotronChunkSize> requestedChunkSize = std::nullopt);
  ~StreamingNemotronAsrManager() override;

  // The stream the engine runs.
  StreamingNemotronStream& stream() { return *stream_; }
  const StreamingNemotronStream& stream() const { return *stream_; }

  NemotronStreamingConfig config() const { return stream_->config(); }
  coreml::MLModelConfiguration mlConfiguration() const { return mlConfiguration_.get(); }
  std::optional<NemotronChunkSize> requestedChunkSize() const { return requestedChunkSize_; }
  int processedChunks() const { return stream_->processedChunks(); }
  int64_t absoluteFrameBase() const { return stream_->absoluteFrameBase(); }

  // Loads configuration, models and tokenizer from the folder, starts a fresh stream state and
  // probes the encoder (an all-zero answer fails the load with
  // ASRError::encoderInstantiationFailed). Accumulated tokens and the buffer stay. What loaded
  // before a failure stays loaded; a broken configuration changes nothing.
  void loadModels(const std::filesystem::path& folder);
  // Makes `to` (default: the models directory) / the repository folder of the requested chunk
  // size complete, downloading what is missing, and loads it with one purge-and-download-again
  // recovery. A given configuration replaces the engine's from then on.
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Appends one buffer and decodes every full chunk; always returns "" (the transcript comes
  // through the callback and getPartialTranscript()). Unloaded: notInitialized, nothing kept.
  std::string process(const AudioPCMBuffer& audioBuffer);
  // finish(), with the timings of the tokens it returned the text of.
  FinishResult finishWithTokenTimings() { return stream_->finishWithTokenTimings(); }
  std::vector<TokenTiming> getTokenTimings() const { return stream_->getTokenTimings(); }
  void setPartialCallback(TranscriptCallback callback) { stream_->setPartialTranscriptCallback(std::move(callback)); }
  // Fresh encoder caches (length 1), no mel cache, zero decoder state, blank as last token.
  void resetStates() { stream_->resetStates(); }

  // StreamingAsrManager
  std::string displayName() const override;  // "Nemotron 0.6B (<chunkMs>ms)"
  void loadModels() override;
  // Resets the stream, releases the models and logs "StreamingNemotronAsrManager resources cleaned up".
  void cleanup() override;

  // Building blocks of a chunk (StreamingNemotronStream's).
  static coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& mel, const coreml::MLMultiArray* melCache,
                                                 const NemotronStreamingConfig& config) {
    return StreamingNemotronStream::prependMelCache(mel, melCache, config);
  }
  static coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& mel,
                                                 const NemotronStreamingConfig& config) {
    return StreamingNemotronStream::extractMelCache(mel, config);
  }
  static coreml::MLMultiArrayPtr extractEncoderStep(const coreml::MLMultiArray& encoded, int64_t timeIndex) {
    return StreamingNemotronStream::extractEncoderStep(encoded, timeIndex);
  }
  static coreml::MLMultiArrayPtr sliceDecoderOutput(const coreml::MLMultiArray& decoderOutput) {
    return StreamingNemotronStream::sliceDecoderOutput(decoderOutput);
  }
  // Index of the largest logit, the first of equal maxima; NaN never wins; 0 when none is
  // larger than -infinity.
  static int64_t findMaxIndex(const coreml::MLMultiArray& logits);

 private:
  StreamingNemotronAsrManager(std::shared_ptr<StreamingNemotronStream> stream,
                              std::optional<coreml::MLModelConfiguration> configuration,
                              std::optional<NemotronChunkSize> requestedChunkSize);

  const AppLogger logger_{"NemotronStreaming"};
  const std::shared_ptr<StreamingNemotronStream> stream_;
  const std::optional<NemotronChunkSize> requestedChunkSize_;
  StreamingComputeConfiguration mlConfiguration_;
};

}  // namespace sonveil
