#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/concurrency/channel.h"
#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_config.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_stream_state.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_transcription_update.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// Live transcription with the offline Parakeet recognizer: audio buffers come in from any
// thread, a recognizer thread converts them to 16 kHz mono and decodes the stream in overlapping
// windows (left context + chunk + right context), passing the decoder state and the accepted
// tokens on from window to window. Every stretch of audio is the centre of exactly one window.
// One update is published per decoded window; finish() returns the whole text.
//
// Serialized as EngineLock describes: the lock is released while the recognizer decodes a window
// and while the vocabulary session rescores it, so reset(), cancel(), finish() and transcript
// reads answer meanwhile. A window decoded across a reset (or a new start) is not applied: its
// stream is gone, and the schedule plans again from the new state.
//
// One engine serves one stream: its input queue closes for good at finish() or cancel().
// Owned through std::shared_ptr; the destructor cancels and waits for the recognizer thread.
class SlidingWindowAsrManager {
 public:
  static std::shared_ptr<SlidingWindowAsrManager> create(
      SlidingWindowAsrConfig config = SlidingWindowAsrConfig::defaultConfig());
  ~SlidingWindowAsrManager();
  SlidingWindowAsrManager(const SlidingWindowAsrManager&) = delete;
  SlidingWindowAsrManager& operator=(const SlidingWindowAsrManager&) = delete;

  const SlidingWindowAsrConfig& config() const { return config_; }

  // From now on every window's text is rescored and finish() joins the transcripts. When the
  // session cannot be built its error is thrown and the earlier session stays.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // Downloads what is missing (v3, int8) under `to` (default: the models root) and installs it.
  void loadModels(const std::optional<std::filesystem::path>& to = std::nullopt,
                  ProgressHandler progressHandler = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken());
  // A new recognizer over the set; when installing fails it stays, empty, and the error is thrown.
  void loadModels(const AsrModels& models);

  // Validates the configuration (SlidingWindowAsrError::invalidConfiguration), needs a
  // recognizer (ASRError::notInitialized), starts the stream's decoder state and token list
  // afresh and starts the recognizer thread unless one is running.
  void startStreaming(AudioSource source = AudioSource::microphone);
  // Queues a buffer (any rate, channel count and sample format the converter takes); never
  // waits. Dropped once the input queue is closed.
  void streamAudio(const AudioPCMBuffer& buffer);

  using UpdateStream = std::shared_ptr<platform::Channel<SlidingWindowTranscriptionUpdate>>;
  // A new unbounded stream that receives the updates from now on; the stream handed out before
  // receives nothing more (it is not closed). A stream its reader closes is let go at the next
  // update.
  UpdateStream transcriptionUpdates();

  // Closes the input, waits for the recognizer thread to decode what is left and returns the
  // text: the token stream decoded once more, or with a vocabulary the transcripts joined.
  // Throws the last window's modelProcessingFailed when every window failed. Clears nothing.
  std::string finish();
  // Back to sample 0 of a new stream; queue, thread, update stream, session and recognizer stay.
  void reset();
  // Closes the input, cancels the recognizer thread and closes the update stream.
  void cancel();
  // cancel() and releases the recognizer.
  void cleanup();

  std::string volatileTranscript() const;
  std::string confirmedTranscript() const;
  AudioSource source() const;

  // Frames of a window counted from its first frame, moved to stream frames.
  static std::vector<int64_t> applyGlobalFrameOffset(const std::vector<int64_t>& frames, int64_t windowStartSample);
  // The non-empty texts joined with one blank.
  static std::string appendingVolatile(const std::string& first, const std::string& second) {
    return SlidingWindowTranscript::appendingVolatile(first, second);
  }
  // The last word of a window as published: the applied replacement of the raw text's last
  // word, else the rendered text's last word.
  static std::optional<std::string> renderedLastWord(const std::string& rawText, const std::string& renderedText,
                                                     const std::vector<VocabularyRescorer::RescoringResult>& replacements);

  // Test seam: what decodes a window (by default the recognizer's transcribeChunk).
  struct WindowRequest {
    const std::vector<float>& samples;
    int64_t windowStartSample;
    int64_t globalFrameOffset;
    bool isLastChunk;
    const std::vector<int64_t>& previousTokens;
    const std::vector<int64_t>& previousTokenTimestamps;
    std::optional<Language> language;
  };
  using WindowDecoder = std::function<AsrManager::WindowResult(AsrManager& recognizer, const WindowRequest& request,
                                                               TdtDecoderState& decoderState,
                                                               const platform::CancellationToken& cancel)>;
  void setWindowDecoderForTesting(WindowDecoder decoder);

  // Where the stream stands: the accepted tokens, the retained samples, the schedule and the
  // failed windows.
  struct StreamState {
    std::vector<int64_t> accumulatedTokens;
    std::vector<int64_t> accumulatedTokenTimestamps;
    std::optional<std::string> lastWindowRenderedLastWord;
    int64_t bufferStartIndex = 0;
    int64_t bufferedSamples = 0;
    int64_t nextWindowCenterStart = 0;
    int64_t processedChunks = 0;
    int64_t failedWindowCount = 0;
    std::optional<SlidingWindowAsrError> lastWindowError;
  };
  StreamState streamState() const;

 private:
  explicit SlidingWindowAsrManager(SlidingWindowAsrConfig config);

  struct RecognizerTask {
    std::shared_future<void> done;
    platform::CancellationToken cancel;
  };
  struct DecodedWindow;

  void runRecognizerTask(const platform::CancellationToken& cancel);
  void appendSamplesAndProcess(EngineLock::Hold& hold, std::vector<float> samples,
                               const platform::CancellationToken& cancel);
  void flushRemaining(EngineLock::Hold& hold, const platform::CancellationToken& cancel);
  // Decodes one window and applies it to the state; never throws.
  void processWindow(EngineLock::Hold& hold, std::vector<float> window, int64_t windowStartSample, bool isLastChunk,
                     const platform::CancellationToken& cancel);
  void recordFailedWindow(const std::exception_ptr& error);
  void applyWindow(DecodedWindow& window);
  void updateTranscriptionState(const ASRResult& result, bool shouldConfirm);
  void publish(SlidingWindowTranscriptionUpdate update);
  void attemptErrorRecovery(const std::exception& error);
  void resetDecoderForRecovery();
  TdtDecoderState freshDecoderState() const;

  const AppLogger logger_{"SlidingWindowASR"};
  const AudioConverter audioConverter_;
  const SlidingWindowAsrConfig config_;
  platform::Channel<AudioPCMBuffer> input_;
  mutable EngineLock lock_{AppLogger("SlidingWindowASR")};

  // Guarded by lock_.
  UpdateStream updateContinuation_;
  std::shared_ptr<AsrManager> asrManager_;
  std::optional<RecognizerTask> recognizerTask_;
  AudioSource audioSource_ = AudioSource::microphone;
  std::optional<TdtDecoderState> decoderState_;
  SlidingWindowSampleBuffer samples_;
  SlidingWindowTranscript transcript_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
  WindowDecoder windowDecoder_;
};

}  // namespace sonveil
