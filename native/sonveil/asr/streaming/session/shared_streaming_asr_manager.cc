#include "sonveil/asr/streaming/session/shared_streaming_asr_manager.h"

namespace sonveil {

SharedStreamingAsrManager::SharedStreamingAsrManager(std::shared_ptr<StreamingRecognizer> recognizer)
    : recognizer_(std::move(recognizer)) {}

void SharedStreamingAsrManager::loadModels() {
  recognizer_->initialize();
  std::lock_guard lock(opening_);
  if (!currentStream()) useStream(recognizer_->openStream());
}

}  // namespace sonveil
