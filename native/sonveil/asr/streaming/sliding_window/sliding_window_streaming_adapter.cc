#include "sonveil/asr/streaming/sliding_window/sliding_window_streaming_adapter.h"

#include <utility>

#include "sonveil/asr/recognition/setting_case.h"

namespace sonveil {
namespace {

SlidingWindowAsrConfig engineOf(const StreamingRecognizerConfig& config, const SlidingWindowAsrConfig& engine) {
  config.validate();
  SlidingWindowAsrConfig out = engine;
  if (config.language) {
    out = out.applying(std::optional(settingCase<Language>("Parakeet", "language", config.language, Language::english)));
  }
  out.validate();
  return out;
}

}  // namespace

SlidingWindowStreamingAdapter::SlidingWindowStreamingAdapter(StreamingRecognizerConfig config,
                                                             SlidingWindowAsrConfig engine)
    : config_(std::move(config)),
      engine_(engineOf(config_, engine)),
      manager_(SlidingWindowAsrManager::create(engine_)) {}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowStreamingAdapter::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

void SlidingWindowStreamingAdapter::loadModels() {
  AsrModels models = config_.modelDirectory ? AsrModels::loadLocal(*config_.modelDirectory)
                                            : AsrModels::downloadAndLoad();
  const auto manager = this->manager();
  manager->loadModels(models);
  std::lock_guard lock(mutex_);
  models_ = std::move(models);
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowStreamingAdapter::started() {
  std::lock_guard lock(mutex_);
  if (!streaming_) {
    manager_->startStreaming();
    streaming_ = true;
  }
  return manager_;
}

void SlidingWindowStreamingAdapter::appendAudio(const AudioPCMBuffer& buffer) { started()->streamAudio(buffer); }

void SlidingWindowStreamingAdapter::processBufferedAudio() {
  const std::string transcript = getPartialTranscript();
  TranscriptCallback callback;
  {
    std::lock_guard lock(mutex_);
    if (transcript == reported_) return;
    reported_ = transcript;
    callback = callback_;
  }
  if (callback) callback(transcript);
}

std::string SlidingWindowStreamingAdapter::finish() {
  const auto manager = started();
  std::string text = manager->finish();
  std::lock_guard lock(mutex_);
  finished_ = true;
  return text;
}

void SlidingWindowStreamingAdapter::reset() {
  std::shared_ptr<SlidingWindowAsrManager> current;
  {
    std::lock_guard lock(mutex_);
    reported_.clear();
    if (finished_) {
      // The finished engine's input is closed for good: a new one over the models it had.
      manager_ = SlidingWindowAsrManager::create(engine_);
      if (models_) manager_->loadModels(*models_);
      streaming_ = false;
      finished_ = false;
      return;
    }
    current = manager_;
  }
  current->reset();
}

void SlidingWindowStreamingAdapter::cleanup() {
  const auto manager = this->manager();
  manager->cleanup();
  std::lock_guard lock(mutex_);
  manager_ = SlidingWindowAsrManager::create(engine_);
  models_.reset();
  streaming_ = false;
  finished_ = false;
  reported_.clear();
}

void SlidingWindowStreamingAdapter::setPartialTranscriptCallback(TranscriptCallback callback) {
  std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
}

std::string SlidingWindowStreamingAdapter::getPartialTranscript() const {
  const auto manager = this->manager();
  return SlidingWindowAsrManager::appendingVolatile(manager->confirmedTranscript(), manager->volatileTranscript());
}

}  // namespace sonveil
