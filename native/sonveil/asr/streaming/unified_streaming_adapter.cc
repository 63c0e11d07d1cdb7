#include "sonveil/asr/streaming/unified_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_stream.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_offline_stream.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr UnifiedEncoderPrecision kAdapterPrecision = UnifiedEncoderPrecision::int8;

const UnifiedConfig& validPreset(const UnifiedConfig& preset) {
  preset.validate();
  return preset;
}

}  // namespace

UnifiedStreamingAdapter::UnifiedStreamingAdapter(std::string engineName, UnifiedConfig preset,
                                                 StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), preset_(validPreset(preset)), config_(std::move(config)) {
  config_.validate();
}

std::string UnifiedStreamingAdapter::displayName() const {
  return "Parakeet Unified 0.6B (" + std::to_string(preset_.latencyMs()) + "ms)";
}

std::shared_ptr<const UnifiedModels> UnifiedStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void UnifiedStreamingAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  if (isReady()) return;
  std::shared_ptr<const UnifiedModels> loaded;
  StreamingUnifiedAsrManager::modelSource(preset_, kAdapterPrecision)
      .loadFolder(config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        loaded = std::make_shared<const UnifiedModels>(
            StreamingUnifiedAsrManager::loadStreamingModels(folder, preset_, kAdapterPrecision, {}, logger_));
      });
  std::lock_guard lock(mutex_);
  models_ = std::move(loaded);
}

std::unique_ptr<StreamingRecognitionStream> UnifiedStreamingAdapter::doOpenStream() {
  auto models = this->models();
  if (!models) throw ASRError::notInitialized();
  return std::make_unique<StreamingUnifiedStream>(std::move(models), preset_);
}

UnifiedOfflineStreamingAdapter::UnifiedOfflineStreamingAdapter(std::string engineName,
                                                               StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), config_(std::move(config)) {
  config_.validate();
}

std::shared_ptr<const UnifiedModels> UnifiedOfflineStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void UnifiedOfflineStreamingAdapter::doInitialize(const ProgressHandler& progress,
                                                  const platform::CancellationToken& cancel) {
  if (isReady()) return;
  std::shared_ptr<const UnifiedModels> loaded;
  UnifiedAsrManager::modelSource(kAdapterPrecision)
      .loadFolder(config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        loaded = std::make_shared<const UnifiedModels>(
            UnifiedAsrManager::loadOfflineModels(folder, kAdapterPrecision, {}, logger_));
      });
  std::lock_guard lock(mutex_);
  models_ = std::move(loaded);
}

std::unique_ptr<StreamingRecognitionStream> UnifiedOfflineStreamingAdapter::doOpenStream() {
  auto models = this->models();
  if (!models) throw ASRError::notInitialized();
  // Batch decoding over the 13/13 window, as the catalogue's offline engine.
  return std::make_unique<UnifiedOfflineStream>(std::move(models), UnifiedConfig::latency2080ms());
}

}  // namespace sonveil
