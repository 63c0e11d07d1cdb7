#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/asr/streaming/streaming_eou_models.h"
#include "sonveil/asr/streaming/streaming_eou_stream.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Live English recognizer on the Parakeet end-of-utterance model, as one object: the loaded
// models (StreamingEouModels) and one stream on them (StreamingEouStream, which describes the
// decoding). For several sources on one set of models, use EouStreamingAdapter.
class StreamingEouAsrManager final : public StreamingAsrManager,
                                     public StreamingAsrTokenTimestampProvider,
                                     public StreamingAsrRawTokenProvider,
                                     public StreamingAsrEouProvider {
 public:
  static constexpr int sampleRate = StreamingEouStream::sampleRate;
  using EouDebounceDecision = StreamingEouStream::EouDebounceDecision;

  explicit StreamingEouAsrManager(coreml::MLModelConfiguration configuration = {},
                                  StreamingChunkSize chunkSize = StreamingChunkSize::ms160, int eouDebounceMs = 1280,
                                  bool debugFeatures = false);
  ~StreamingEouAsrManager() override;

  // The stream the engine runs.
  StreamingEouStream& stream() { return *stream_; }
  const StreamingEouStream& stream() const { return *stream_; }

  StreamingChunkSize chunkSize() const { return stream_->chunkSize(); }
  bool debugFeatures() const { return stream_->debugFeatures(); }
  bool eouDetected() const { return stream_->eouDetected(); }
  int eouDebounceMs() const { return stream_->eouDebounceMs(); }
  void setEouDebounceMs(int milliseconds) { stream_->setEouDebounceMs(milliseconds); }
  coreml::MLModelConfiguration configuration() const { return configuration_.get(); }

  // Each callback receives the whole transcript since the last reset or finish, runs on the
  // processing thread after the engine's lock is released, and replaces the earlier one.
  void setEouCallback(TranscriptCallback callback) { stream_->setEouCallback(std::move(callback)); }
  void setPartialCallback(TranscriptCallback callback) { stream_->setPartialTranscriptCallback(std::move(callback)); }

  std::vector<int64_t> getTokenTimestampsMs() const override { return stream_->getTokenTimestampsMs(); }
  std::vector<std::string> getRawTokenStrings() const override { return stream_->getRawTokenStrings(); }
  std::vector<int64_t> getEouTimestampsMs() const override { return stream_->getEouTimestampsMs(); }

  // Loads the model set from the folder that holds the model files; the stream starts afresh on
  // it (its buffer emptied, its tokens kept). A failed load keeps the models there were.
  void loadModels(const std::filesystem::path& folder);
  // Makes `to` (default: StreamingEouModels::defaultCacheDirectory()) / the chunk size's repository folder complete,
  // downloading what is missing, and loads it with one purge-and-download-again recovery. A
  // given configuration replaces the engine's from then on.
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Appends one buffer, then processes every complete window; always returns "" (the text
  // comes through the callbacks and getPartialTranscript()).
  std::string process(const AudioPCMBuffer& audioBuffer);
  void injectSilence(double seconds) { stream_->injectSilence(seconds); }
  void saveDebugFeatures(const std::filesystem::path& file) const { stream_->saveDebugFeatures(file); }

  // StreamingAsrManager
  std::string displayName() const override;  // "Parakeet EOU 120M (<durationMs>ms)"
  void loadModels() override;
  // Resets the stream, releases the models and logs "StreamingEouAsrManager resources cleaned up".
  void cleanup() override;

  static EouDebounceDecision evaluateEouDebounce(bool hasNewTokens, bool eouSignal, int64_t totalSamplesProcessed,
                                                 std::optional<int64_t> anchorSamples, bool alreadyConfirmed,
                                                 int debounceMs, int sampleRate) {
    return StreamingEouStream::evaluateEouDebounce(hasNewTokens, eouSignal, totalSamplesProcessed, anchorSamples,
                                                   alreadyConfirmed, debounceMs, sampleRate);
  }

 private:
  StreamingEouAsrManager(std::shared_ptr<StreamingEouStream> stream, coreml::MLModelConfiguration configuration);

  const AppLogger logger_{"StreamingEOU"};
  const std::shared_ptr<StreamingEouStream> stream_;
  StreamingComputeConfiguration configuration_;
};

}  // namespace sonveil
