#include "meet/speech_model_loader.h"

#include <mutex>
#include <thread>

#include "platform/base/error.h"
#include "platform/concurrency/cancellation.h"

namespace orvik::meet {

struct SpeechModelLoader::Shared {
  std::mutex mutex;
  bool settled = false;
  bool abandoned = false;
  std::promise<std::shared_ptr<sonveil::VoiceActivityDetector>> promise;
};

SpeechModelLoader::SpeechModelLoader(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), future_(shared_->promise.get_future().share()) {}

std::shared_ptr<SpeechModelLoader> SpeechModelLoader::start(std::function<std::shared_ptr<sonveil::VoiceActivityDetector>()> load) {
  auto shared = std::make_shared<Shared>();
  std::shared_ptr<SpeechModelLoader> loader(new SpeechModelLoader(shared));
  std::thread([shared, load = std::move(load)] {
    std::shared_ptr<sonveil::VoiceActivityDetector> model;
    std::exception_ptr error;
    try {
      model = load();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(shared->mutex);
    if (shared->settled) return;
    shared->settled = true;
    if (error)
      shared->promise.set_exception(error);
    else
      shared->promise.set_value(std::move(model));
  }).detach();
  return loader;
}

void SpeechModelLoader::abandon() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->settled) return;
  shared_->settled = true;
  shared_->abandoned = true;
  shared_->promise.set_exception(std::make_exception_ptr(platform::CancellationError()));
}

std::optional<std::string> SpeechModelLoader::failure() const {
  try {
    future_.get();
  } catch (const std::exception& e) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->abandoned) return std::nullopt;
    return platform::describe(e);
  } catch (...) {
    return std::string("unknown error");
  }
  return std::nullopt;
}

}  // namespace orvik::meet
