#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer_config.h"

namespace sonveil {

// The sliding-window engine behind the live recognizer interface, with the engine settings given
// (default SlidingWindowAsrConfig::defaultConfig()) and the configured language as its hint (one
// of the Parakeet codes). loadModels() reads the configuration's model folder (the v3 set, int8),
// or fetches it into the default models root. The stream starts with the first audio; windows
// are decoded on the engine's own thread as audio arrives, so processBufferedAudio() only hands
// the transcript to the callback when it changed. After finish() the engine's input is closed
// for good: reset() starts a new engine over the same models.
class SlidingWindowStreamingAdapter final : public StreamingAsrManager {
 public:
  // Throws std::invalid_argument for a setting out of range or a language the engine does not know,
  // and SlidingWindowAsrError for engine settings out of range; loads nothing.
  explicit SlidingWindowStreamingAdapter(StreamingRecognizerConfig config = {},
                                         SlidingWindowAsrConfig engine = SlidingWindowAsrConfig::defaultConfig());

  std::string displayName() const override { return "Parakeet TDT sliding window"; }
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override;
  std::string finish() override;
  void reset() override;
  void cleanup() override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;
  std::string getPartialTranscript() const override;

  // The engine of the current stream.
  std::shared_ptr<SlidingWindowAsrManager> manager() const;

 private:
  // The stream's engine, started on first use.
  std::shared_ptr<SlidingWindowAsrManager> started();

  const StreamingRecognizerConfig config_;
  const SlidingWindowAsrConfig engine_;
  mutable std::mutex mutex_;
  std::shared_ptr<SlidingWindowAsrManager> manager_;
  std::optional<AsrModels> models_;
  bool streaming_ = false;
  bool finished_ = false;
  TranscriptCallback callback_;
  std::string reported_;
};

}  // namespace sonveil
