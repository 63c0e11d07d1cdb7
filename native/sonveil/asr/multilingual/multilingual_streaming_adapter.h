#pragma once

#include <memory>

#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer_config.h"

namespace sonveil {

// The multilingual Nemotron engine behind the live recognizer interface. loadModels() reads the
// configuration's model folder, or fetches the 1120 ms variant of the configured language's
// family (default "en") into the default models root; the language is then set on the engine.
// processBufferedAudio() decodes every whole chunk buffered; finish() the padded rest.
class MultilingualStreamingAdapter final : public StreamingAsrManager {
 public:
  static constexpr int64_t chunkMs = 1120;

  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit MultilingualStreamingAdapter(StreamingRecognizerConfig config = {});

  std::string displayName() const override { return "Nemotron Multilingual (1120ms)"; }
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) override { manager_->appendAudio(buffer); }
  void processBufferedAudio() override;
  std::string finish() override { return manager_->finish(); }
  void reset() override { manager_->reset(); }
  void cleanup() override { manager_->cleanup(); }
  void setPartialTranscriptCallback(TranscriptCallback callback) override;
  std::string getPartialTranscript() const override { return manager_->getPartialTranscript(); }

  const std::shared_ptr<StreamingNemotronMultilingualAsrManager>& manager() const { return manager_; }

 private:
  const StreamingRecognizerConfig config_;
  const std::shared_ptr<StreamingNemotronMultilingualAsrManager> manager_;
};

}  // namespace sonveil
