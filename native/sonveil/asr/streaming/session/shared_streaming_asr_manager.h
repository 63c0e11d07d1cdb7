#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"

namespace sonveil {

// A catalogue engine for one source whose models belong to a recognizer other sources share:
// loadModels() makes sure the recognizer is loaded and opens this source's stream on it;
// cleanup() lets go of the stream only. Audio before loadModels() is refused with
// ASRError::notInitialized (there is no stream to hold it yet).
class SharedStreamingAsrManager final : public StreamingAsrManager {
 public:
  explicit SharedStreamingAsrManager(std::shared_ptr<StreamingRecognizer> recognizer);

  const std::shared_ptr<StreamingRecognizer>& recognizer() const { return recognizer_; }
  // This source's stream; null before loadModels() and after cleanup().
  std::shared_ptr<StreamingRecognitionStream> stream() const;

  std::string displayName() const override { return recognizer_->displayName(); }
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override;
  std::string finish() override;
  void reset() override;
  void cleanup() override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;
  std::string getPartialTranscript() const override;

 private:
  std::shared_ptr<StreamingRecognitionStream> requireStream() const;

  const std::shared_ptr<StreamingRecognizer> recognizer_;
  mutable std::mutex mutex_;
  std::shared_ptr<StreamingRecognitionStream> stream_;
  TranscriptCallback callback_;
};

}  // namespace sonveil
