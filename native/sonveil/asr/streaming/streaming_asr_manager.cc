#include "sonveil/asr/streaming/streaming_asr_manager.h"

#include <utility>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

StreamingAsrManager::StreamingAsrManager(std::shared_ptr<StreamingRecognitionStream> stream)
    : stream_(std::move(stream)) {}

StreamingAsrManager::~StreamingAsrManager() = default;

std::shared_ptr<StreamingRecognitionStream> StreamingAsrManager::currentStream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

std::shared_ptr<StreamingRecognitionStream> StreamingAsrManager::requireStream() const {
  auto stream = currentStream();
  if (!stream) throw ASRError::notInitialized();
  return stream;
}

void StreamingAsrManager::useStream(std::shared_ptr<StreamingRecognitionStream> stream) {
  std::lock_guard lock(mutex_);
  stream_ = std::move(stream);
  if (stream_ && callback_) stream_->setPartialTranscriptCallback(callback_);
}

void StreamingAsrManager::appendAudio(const AudioPCMBuffer& buffer) { requireStream()->appendAudio(buffer); }

void StreamingAsrManager::processBufferedAudio() { requireStream()->processBufferedAudio(); }

std::string StreamingAsrManager::finish() { return requireStream()->finish().text; }

void StreamingAsrManager::reset() {
  if (const auto stream = currentStream()) stream->reset();
}

void StreamingAsrManager::setPartialTranscriptCallback(TranscriptCallback callback) {
  std::shared_ptr<StreamingRecognitionStream> stream;
  {
    std::lock_guard lock(mutex_);
    callback_ = callback;
    stream = stream_;
  }
  if (stream) stream->setPartialTranscriptCallback(std::move(callback));
}

std::string StreamingAsrManager::getPartialTranscript() const {
  const auto stream = currentStream();
  return stream ? stream->partialResult().text : "";
}

SharedStreamingAsrManager::SharedStreamingAsrManager(std::shared_ptr<StreamingRecognizer> recognizer)
    : recognizer_(std::move(recognizer)) {}

void SharedStreamingAsrManager::loadModels() {
  recognizer_->initialize();
  std::lock_guard lock(opening_);
  if (!currentStream()) useStream(recognizer_->openStream());
}

}  // namespace sonveil
