#include "sonveil/asr/streaming/session/shared_streaming_asr_manager.h"

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

SharedStreamingAsrManager::SharedStreamingAsrManager(std::shared_ptr<StreamingRecognizer> recognizer)
    : recognizer_(std::move(recognizer)) {}

std::shared_ptr<StreamingRecognitionStream> SharedStreamingAsrManager::stream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

std::shared_ptr<StreamingRecognitionStream> SharedStreamingAsrManager::requireStream() const {
  auto stream = this->stream();
  if (!stream) throw ASRError::notInitialized();
  return stream;
}

void SharedStreamingAsrManager::loadModels() {
  recognizer_->initialize();
  std::lock_guard lock(mutex_);
  if (stream_) return;
  stream_ = recognizer_->openStream();
  if (callback_) stream_->setPartialTranscriptCallback(callback_);
}

void SharedStreamingAsrManager::appendAudio(const AudioPCMBuffer& buffer) { requireStream()->appendAudio(buffer); }

void SharedStreamingAsrManager::processBufferedAudio() { requireStream()->processBufferedAudio(); }

std::string SharedStreamingAsrManager::finish() { return requireStream()->finish().text; }

void SharedStreamingAsrManager::reset() {
  if (const auto stream = this->stream()) stream->reset();
}

void SharedStreamingAsrManager::cleanup() {
  std::lock_guard lock(mutex_);
  stream_.reset();
}

void SharedStreamingAsrManager::setPartialTranscriptCallback(TranscriptCallback callback) {
  std::shared_ptr<StreamingRecognitionStream> stream;
  {
    std::lock_guard lock(mutex_);
    callback_ = callback;
    stream = stream_;
  }
  if (stream) stream->setPartialTranscriptCallback(std::move(callback));
}

std::string SharedStreamingAsrManager::getPartialTranscript() const {
  const auto stream = this->stream();
  return stream ? stream->partialResult().text : "";
}

}  // namespace sonveil
