#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"
#include "sonveil/asr/streaming/rnnt_decoder.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// Live English recognizer on the Parakeet end-of-utterance model: converts incoming buffers to
// 16 kHz mono, cuts them into fixed windows (StreamingChunkSize), runs a 128-band log-mel and the
// cache-aware streaming encoder on each window with its caches handed on, decodes the new frames
// greedily, and reports the transcript to a partial callback. An end of utterance that the model
// signals is confirmed once no token has come for `eouDebounceMs`; it is logged, time-stamped
// and reported to an end-of-utterance callback.
//
// A window is all or nothing: the encoder caches, the decoder state, the token lists and the
// buffer change only when the whole window succeeded, so a failed window is retried by the next
// processing call from exactly the state it started from. Serialized as EngineLock describes.
//
// Model folder: "streaming_encoder.mlmodelc", "decoder.mlmodelc", "joint_decision.mlmodelc",
// "vocab.json"; with SONV_EOU_FUSED=1 also "decoder_joint_decision_fused.mlmodelc" when present.
class StreamingEouAsrManager final : public LockedStreamingAsrManager,
                                     public StreamingAsrTokenTimestampProvider,
                                     public StreamingAsrRawTokenProvider,
                                     public StreamingAsrEouProvider {
 public:
  static constexpr int sampleRate = 16000;

  struct EouDebounceDecision {
    std::optional<int64_t> anchor;  // sample count at which the pending signal was first seen
    bool confirmed = false;
    bool operator==(const EouDebounceDecision&) const = default;
  };

  explicit StreamingEouAsrManager(coreml::MLModelConfiguration configuration = {},
                                  StreamingChunkSize chunkSize = StreamingChunkSize::ms160, int eouDebounceMs = 1280,
                                  bool debugFeatures = false);
  ~StreamingEouAsrManager() override;

  StreamingChunkSize chunkSize() const { return chunkSize_; }
  bool debugFeatures() const { return debugFeatures_; }
  bool eouDetected() const;
  int eouDebounceMs() const;
  void setEouDebounceMs(int milliseconds);
  coreml::MLModelConfiguration configuration() const { return mlConfiguration(); }

  // Each callback receives the whole transcript since the last reset or finish, runs on the
  // processing thread after the engine's lock is released, and replaces the earlier one.
  void setEouCallback(TranscriptCallback callback);
  void setPartialCallback(TranscriptCallback callback) { setPartialTranscriptCallback(std::move(callback)); }

  std::vector<int64_t> getTokenTimestampsMs() const override;
  std::vector<std::string> getRawTokenStrings() const override;
  std::vector<int64_t> getEouTimestampsMs() const override;

  // Loads the model set from the folder that holds the model files. Downloads go to
  // defaultCacheDirectory() / the chunk size's repository folder.
  using LockedStreamingAsrManager::loadModels;
  void loadModels(const std::filesystem::path& folder) override;

  // Appends one buffer, then processes every complete window; always returns "" (the text
  // comes through the callbacks and getPartialTranscript()).
  std::string process(const AudioPCMBuffer& audioBuffer);
  // Appends seconds × 16000 zeros without processing them; a negative or non-finite duration
  // appends nothing.
  void injectSilence(double seconds);
  // Writes {"mel_features": [...], "count": n} (pretty-printed) with the mel values of every
  // window since the last reset, when debugFeatures is on; replaces the file.
  void saveDebugFeatures(const std::filesystem::path& file) const;

  // StreamingAsrManager
  std::string displayName() const override;  // "Parakeet EOU 120M (<durationMs>ms)"
  void processBufferedAudio() override;
  // Processes what is buffered as one last window filled up with zeros (more than one window's
  // worth is dropped), returns the transcript and empties the token lists. The stream goes on:
  // caches, decoder state, times and the end-of-utterance state stay.
  std::string finish() override;
  std::string getPartialTranscript() const override;

  static EouDebounceDecision evaluateEouDebounce(bool hasNewTokens, bool eouSignal, int64_t totalSamplesProcessed,
                                                 std::optional<int64_t> anchorSamples, bool alreadyConfirmed,
                                                 int debounceMs, int sampleRate);
  static std::vector<int64_t> computeTokenTimestampsMs(int64_t baseFrame, const std::vector<int>& tokenFrames,
                                                       int frameDurationMs);
  // Application Support/Sonveil/Models/parakeet-eou-streaming
  static std::filesystem::path defaultCacheDirectory();

 private:
  enum class WindowOutcome { committed, superseded };

  void resetStates();
  void appendSamplesLocked(const std::vector<float>& samples) override;
  void resetLocked(EngineLock::Hold& hold) override;
  void releaseLocked(EngineLock::Hold& hold) override;
  // Runs one window from the current state and commits it; `superseded` when the state changed
  // while the models ran (the caller measures the buffer again).
  WindowOutcome processChunkAndDecode(EngineLock::Hold& hold, const std::vector<float>& window);

  const StreamingChunkSize chunkSize_;
  const bool debugFeatures_;

  // Everything below is guarded by lock_.
  int processedChunks_ = 0;
  std::optional<RnntDecoder> rnntDecoder_;
  AudioMelSpectrogram melProcessor_;
  std::vector<float> audioBuffer_;
  std::vector<int64_t> accumulatedTokenIds_;
  std::vector<int64_t> accumulatedTokenTimestampsMs_;
  std::vector<std::string> accumulatedRawTokenStrings_;
  std::vector<int64_t> accumulatedEouTimestampsMs_;
  bool eouDetected_ = false;
  TranscriptCallback eouCallback_;
  int eouDebounceMs_;
  std::optional<int64_t> eouFirstDetectedAt_;
  int64_t totalSamplesProcessed_ = 0;
  std::vector<float> debugFeatureBuffer_;
  coreml::MLMultiArrayPtr preCache_;
  EncoderCacheManager::Caches caches_;
};

}  // namespace sonveil
