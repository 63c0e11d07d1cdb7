#include "sonveil/asr/streaming/sliding_window/sliding_window_streaming_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"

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

// MARK: - Stream

SlidingWindowRecognitionStream::SlidingWindowRecognitionStream(AsrModels models, SlidingWindowAsrConfig engine)
    : models_(std::move(models)), engine_(std::move(engine)), manager_(freshManager()) {}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowRecognitionStream::freshManager() const {
  auto manager = SlidingWindowAsrManager::create(engine_);
  manager->loadModels(models_);
  return manager;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowRecognitionStream::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowRecognitionStream::started() {
  std::lock_guard lock(mutex_);
  if (!streaming_) {
    manager_->startStreaming();
    streaming_ = true;
  }
  return manager_;
}

void SlidingWindowRecognitionStream::appendAudio(const AudioPCMBuffer& buffer) { started()->streamAudio(buffer); }

void SlidingWindowRecognitionStream::processBufferedAudio() {
  const std::string transcript = partialResult().text;
  TranscriptCallback callback;
  {
    std::lock_guard lock(mutex_);
    if (transcript == reported_) return;
    reported_ = transcript;
    callback = callback_;
  }
  if (callback) callback(transcript);
}

StreamingRecognitionResult SlidingWindowRecognitionStream::finish() {
  const auto manager = started();
  StreamingRecognitionResult result{manager->finish(), {}, {}};
  std::lock_guard lock(mutex_);
  finished_ = true;
  return result;
}

void SlidingWindowRecognitionStream::reset() {
  std::shared_ptr<SlidingWindowAsrManager> current;
  {
    std::lock_guard lock(mutex_);
    reported_.clear();
    if (finished_) {
      // The finished engine's input is closed for good: a new one over the same models.
      manager_ = freshManager();
      streaming_ = false;
      finished_ = false;
      return;
    }
    current = manager_;
  }
  current->reset();
}

StreamingRecognitionResult SlidingWindowRecognitionStream::partialResult() const {
  const auto manager = this->manager();
  return {SlidingWindowAsrManager::appendingVolatile(manager->confirmedTranscript(), manager->volatileTranscript()),
          {},
          {}};
}

void SlidingWindowRecognitionStream::setPartialTranscriptCallback(TranscriptCallback callback) {
  std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
}

// MARK: - Recognizer

SlidingWindowStreamingAdapter::SlidingWindowStreamingAdapter(StreamingRecognizerConfig config,
                                                             SlidingWindowAsrConfig engine)
    : config_(std::move(config)), engine_(engineOf(config_, engine)) {}

std::shared_ptr<const AsrModels> SlidingWindowStreamingAdapter::load(const ProgressHandler& progress,
                                                                     const platform::CancellationToken& cancel) {
  return std::make_shared<const AsrModels>(
      config_.modelDirectory ? AsrModels::loadLocal(*config_.modelDirectory)
                             : AsrModels::downloadAndLoad(std::nullopt, std::nullopt, AsrModelVersion::v3,
                                                          ParakeetEncoderPrecision::int8, std::nullopt, progress, cancel));
}

std::unique_ptr<StreamingRecognitionStream> SlidingWindowStreamingAdapter::doOpenStream() {
  return std::make_unique<SlidingWindowRecognitionStream>(*loadedModels(), engine_);
}

}  // namespace sonveil
