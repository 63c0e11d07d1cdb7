#pragma once

#include <memory>
#include <mutex>

#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

// A recognizer whose loaded models are one read-only set of type Models, made once by
// initialize() and shared by every stream it opens (and kept alive by them).
template <typename Models>
class SharedModelsRecognizer : public StreamingRecognizer {
 public:
  bool isReady() const final { return models() != nullptr; }
  // The loaded models; null before initialize().
  std::shared_ptr<const Models> models() const {
    std::lock_guard lock(mutex_);
    return models_;
  }

 protected:
  // The models a new stream runs on; ASRError::notInitialized before initialize().
  std::shared_ptr<const Models> loadedModels() const {
    auto models = this->models();
    if (!models) throw ASRError::notInitialized();
    return models;
  }

 private:
  // Fetches (when needed) and loads the models; a failure leaves the recognizer as it was.
  virtual std::shared_ptr<const Models> load(const ProgressHandler& progress,
                                             const platform::CancellationToken& cancel) = 0;

  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) final {
    if (isReady()) return;
    cancel.checkCancelled();
    auto loaded = load(progress, cancel);
    std::lock_guard lock(mutex_);
    models_ = std::move(loaded);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const Models> models_;
};

}  // namespace sonveil
