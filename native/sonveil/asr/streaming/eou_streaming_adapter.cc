#include "sonveil/asr/streaming/eou_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_eou_stream.h"

namespace sonveil {

EouStreamingAdapter::EouStreamingAdapter(std::string engineName, StreamingChunkSize chunkSize,
                                         StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), chunkSize_(chunkSize), config_(std::move(config)) {
  config_.validate();
}

std::string EouStreamingAdapter::displayName() const {
  return "Parakeet EOU 120M (" + std::to_string(chunkSize_.durationMs()) + "ms)";
}

std::shared_ptr<const StreamingEouModels> EouStreamingAdapter::load(const ProgressHandler& progress,
                                                                    const platform::CancellationToken& cancel) {
  return StreamingEouModels::source(chunkSize_).loadFolder(
      config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        return std::make_shared<const StreamingEouModels>(StreamingEouModels::load(folder, {}, logger_));
      });
}

std::unique_ptr<StreamingRecognitionStream> EouStreamingAdapter::doOpenStream() {
  return std::make_unique<StreamingEouStream>(loadedModels(), chunkSize_, /*eouDebounceMs=*/1280,
                                              /*debugFeatures=*/false);
}

}  // namespace sonveil
