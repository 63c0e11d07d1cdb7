#include "sonveil/asr/streaming/unified_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_unified_stream.h"
#include "sonveil/asr/streaming/unified_offline_stream.h"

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

std::shared_ptr<const UnifiedModels> UnifiedStreamingAdapter::load(const ProgressHandler& progress,
                                                                   const platform::CancellationToken& cancel) {
  return UnifiedModels::streamingSource(preset_, kAdapterPrecision)
      .loadFolder(config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        return std::make_shared<const UnifiedModels>(
            UnifiedModels::loadStreaming(folder, preset_, kAdapterPrecision, {}, logger_));
      });
}

std::unique_ptr<StreamingRecognitionStream> UnifiedStreamingAdapter::doOpenStream() {
  return std::make_unique<StreamingUnifiedStream>(loadedModels(), preset_);
}

UnifiedOfflineStreamingAdapter::UnifiedOfflineStreamingAdapter(std::string engineName,
                                                               StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), config_(std::move(config)) {
  config_.validate();
}

std::shared_ptr<const UnifiedModels> UnifiedOfflineStreamingAdapter::load(const ProgressHandler& progress,
                                                                          const platform::CancellationToken& cancel) {
  return UnifiedModels::offlineSource(kAdapterPrecision)
      .loadFolder(config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        return std::make_shared<const UnifiedModels>(
            UnifiedModels::loadOffline(folder, kAdapterPrecision, {}, logger_));
      });
}

std::unique_ptr<StreamingRecognitionStream> UnifiedOfflineStreamingAdapter::doOpenStream() {
  // Batch decoding over the 13/13 window, as the catalogue's offline engine.
  return std::make_unique<UnifiedOfflineStream>(loadedModels(), UnifiedConfig::latency2080ms());
}

}  // namespace sonveil
