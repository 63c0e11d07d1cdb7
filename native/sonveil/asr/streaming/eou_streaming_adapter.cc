#include "sonveil/asr/streaming/eou_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/streaming_eou_stream.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

EouStreamingAdapter::EouStreamingAdapter(std::string engineName, StreamingChunkSize chunkSize,
                                         StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), chunkSize_(chunkSize), config_(std::move(config)) {
  config_.validate();
}

std::string EouStreamingAdapter::displayName() const {
  return "Parakeet EOU 120M (" + std::to_string(chunkSize_.durationMs()) + "ms)";
}

std::shared_ptr<const StreamingEouModels> EouStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void EouStreamingAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  if (isReady()) return;
  std::shared_ptr<const StreamingEouModels> loaded;
  const auto load = [&](const std::filesystem::path& folder) {
    loaded = std::make_shared<const StreamingEouModels>(StreamingEouModels::load(folder, {}, logger_));
  };
  StreamingEouAsrManager::modelSource(chunkSize_).loadFolder(config_.modelDirectory, progress, cancel, load);
  std::lock_guard lock(mutex_);
  models_ = std::move(loaded);
}

std::unique_ptr<StreamingRecognitionStream> EouStreamingAdapter::doOpenStream() {
  auto models = this->models();
  if (!models) throw ASRError::notInitialized();
  return std::make_unique<StreamingEouStream>(std::move(models), chunkSize_, /*eouDebounceMs=*/1280,
                                              /*debugFeatures=*/false);
}

}  // namespace sonveil
