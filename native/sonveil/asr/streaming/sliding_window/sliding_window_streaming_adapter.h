#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_config.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/asr/streaming_recognition/shared_models_recognizer.h"

namespace sonveil {

// One source of the sliding-window engine: a started SlidingWindowAsrManager (its own Parakeet
// recognizer over the shared model set) that begins with the first audio. Windows are decoded on
// the engine's own thread as audio arrives, so processBufferedAudio() only hands the transcript
// to the callback when it changed. After finish() the engine's input is closed for good: reset()
// starts a new engine over the same models.
class SlidingWindowRecognitionStream final : public StreamingRecognitionStream {
 public:
  SlidingWindowRecognitionStream(AsrModels models, SlidingWindowAsrConfig engine);

  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override;
  StreamingRecognitionResult finish() override;
  void reset() override;
  StreamingRecognitionResult partialResult() const override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;

  // The engine of the current stream.
  std::shared_ptr<SlidingWindowAsrManager> manager() const;

 private:
  std::shared_ptr<SlidingWindowAsrManager> freshManager() const;
  // The stream's engine, started on first use.
  std::shared_ptr<SlidingWindowAsrManager> started();

  const AsrModels models_;
  const SlidingWindowAsrConfig engine_;
  mutable std::mutex mutex_;
  std::shared_ptr<SlidingWindowAsrManager> manager_;
  bool streaming_ = false;
  bool finished_ = false;
  TranscriptCallback callback_;
  std::string reported_;
};

// The sliding-window engine behind the live recognizer interface, with the engine settings given
// (default SlidingWindowAsrConfig::defaultConfig()) and the configured language as its hint (one
// of the Parakeet codes). initialize() reads the configuration's model folder (the v3 set, int8),
// or fetches it into the default models root; every stream runs its own recognizer over that one
// set.
class SlidingWindowStreamingAdapter final : public SharedModelsRecognizer<AsrModels> {
 public:
  // Throws std::invalid_argument for a setting out of range or a language the engine does not know,
  // and SlidingWindowAsrError for engine settings out of range; loads nothing.
  explicit SlidingWindowStreamingAdapter(StreamingRecognizerConfig config = {},
                                         SlidingWindowAsrConfig engine = SlidingWindowAsrConfig::defaultConfig());

  std::string_view engineName() const override { return "parakeet-sliding-window"; }
  std::string displayName() const override { return "Parakeet TDT sliding window"; }
  const SlidingWindowAsrConfig& engineConfig() const { return engine_; }

 private:
  std::shared_ptr<const AsrModels> load(const ProgressHandler& progress,
                                        const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const StreamingRecognizerConfig config_;
  const SlidingWindowAsrConfig engine_;
};

}  // namespace sonveil
