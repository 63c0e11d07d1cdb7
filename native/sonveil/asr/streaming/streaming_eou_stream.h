#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/rnnt_decoder.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/asr/streaming/streaming_eou_models.h"
#include "sonveil/asr/streaming/streaming_prediction.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// One source on the Parakeet end-of-utterance models: converts incoming buffers to 16 kHz mono,
// cuts them into fixed windows (StreamingChunkSize), runs a 128-band log-mel and the cache-aware
// streaming encoder on each window with its caches handed on, decodes the new frames greedily,
// and reports the transcript to a partial callback. An end of utterance that the model signals is
// confirmed once no token has come for `eouDebounceMs`; it is logged, time-stamped and reported
// to an end-of-utterance callback.
//
// A window is all or nothing: the encoder caches, the decoder state, the token lists and the
// buffer change only when the whole window succeeded, so a failed window is retried by the next
// processing call from exactly the state it started from. Serialized as EngineLock describes.
// Without models (a manager before loading) audio is buffered and a window fails with
// ASRError::notInitialized.
class StreamingEouStream final : public StreamingRecognitionStream {
 public:
  static constexpr int sampleRate = 16000;

  struct EouDebounceDecision {
    std::optional<int64_t> anchor;  // sample count at which the pending signal was first seen
    bool confirmed = false;
    bool operator==(const EouDebounceDecision&) const = default;
  };

  StreamingEouStream(std::shared_ptr<const StreamingEouModels> models, StreamingChunkSize chunkSize,
                     int eouDebounceMs, bool debugFeatures);
  ~StreamingEouStream() override;

  StreamingChunkSize chunkSize() const { return chunkSize_; }
  bool debugFeatures() const { return debugFeatures_; }

  // The models from now on (null: none): a fresh decoder state and fresh caches, the buffer
  // emptied; tokens, counters and the end-of-utterance state stay.
  void useModels(std::shared_ptr<const StreamingEouModels> models);
  // reset(), then the models, decoder and caches let go.
  void release();

  bool eouDetected() const;
  int eouDebounceMs() const;
  void setEouDebounceMs(int milliseconds);
  // Each callback receives the whole transcript since the last reset or finish, runs on the
  // processing thread after the stream's lock is released, and replaces the earlier one.
  void setEouCallback(TranscriptCallback callback);
  void setPartialTranscriptCallback(TranscriptCallback callback) override;

  std::vector<int64_t> getTokenTimestampsMs() const;
  std::vector<std::string> getRawTokenStrings() const;
  std::vector<int64_t> getEouTimestampsMs() const;
  // "" without a tokenizer, else the decoded tokens since the last reset or finish.
  std::string getPartialTranscript() const;

  void appendAudio(const AudioPCMBuffer& buffer) override;
  // Appends one buffer, then processes every complete window.
  void process(const AudioPCMBuffer& buffer);
  // Appends seconds × 16000 zeros without processing them; a negative or non-finite duration
  // appends nothing.
  void injectSilence(double seconds);
  void processBufferedAudio() override;
  // Processes what is buffered as one last window filled up with zeros (more than one window's
  // worth is dropped), returns the result and empties the token lists. The stream goes on:
  // caches, decoder state, times and the end-of-utterance state stay. Without a tokenizer the
  // text is "" and the lists stay.
  StreamingRecognitionResult finish() override;
  // Back to the loaded state: buffer, lists, counters, caches and decoder state fresh; models,
  // callbacks and the debounce time stay.
  void reset() override;
  StreamingRecognitionResult partialResult() const override;

  // Writes {"mel_features": [...], "count": n} (pretty-printed) with the mel values of every
  // window since the last reset, when debugFeatures is on; replaces the file.
  void saveDebugFeatures(const std::filesystem::path& file) const;

  void setEncoderPredictionForTesting(StreamingPrediction prediction);

  static EouDebounceDecision evaluateEouDebounce(bool hasNewTokens, bool eouSignal, int64_t totalSamplesProcessed,
                                                 std::optional<int64_t> anchorSamples, bool alreadyConfirmed,
                                                 int debounceMs, int sampleRate);
  static std::vector<int64_t> computeTokenTimestampsMs(int64_t baseFrame, const std::vector<int>& tokenFrames,
                                                       int frameDurationMs);

 private:
  enum class WindowOutcome { committed, superseded };

  void resetStates();
  void resetLocked();
  std::string transcriptLocked() const;
  StreamingRecognitionResult resultLocked(std::string text) const;
  // Runs one window from the current state and commits it; `superseded` when the state changed
  // while the models ran (the caller measures the buffer again).
  WindowOutcome processChunkAndDecode(EngineLock::Hold& hold, const std::vector<float>& window);

  const AppLogger logger_{"StreamingEOU"};
  const AudioConverter audioConverter_;
  const StreamingChunkSize chunkSize_;
  const bool debugFeatures_;
  mutable EngineLock lock_{AppLogger("StreamingEOU")};

  // Everything below is guarded by lock_.
  std::shared_ptr<const StreamingEouModels> models_;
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
  TranscriptCallback partialCallback_;
  int eouDebounceMs_;
  std::optional<int64_t> eouFirstDetectedAt_;
  int64_t totalSamplesProcessed_ = 0;
  std::vector<float> debugFeatureBuffer_;
  coreml::MLMultiArrayPtr preCache_;
  EncoderCacheManager::Caches caches_;
  StreamingPrediction encoderPrediction_;
};

}  // namespace sonveil
