#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"


namespace sonveil {

StreamingEouAsrManager::StreamingEouAsrManager(coreml::MLModelConfiguration configuration,
                                               StreamingChunkSize chunkSize, int eouDebounceMs, bool debugFeatures)
    : StreamingEouAsrManager(std::make_shared<StreamingEouStream>(nullptr, chunkSize, eouDebounceMs, debugFeatures),
                             std::move(configuration)) {
  logger_.info("Initialized with chunk size: " + std::to_string(chunkSize.durationMs()) +
               "ms, EOU debounce: " + std::to_string(eouDebounceMs) + "ms");
}

StreamingEouAsrManager::StreamingEouAsrManager(std::shared_ptr<StreamingEouStream> stream,
                                               coreml::MLModelConfiguration configuration)
    : StreamingAsrManager(stream), stream_(std::move(stream)), configuration_(std::move(configuration)) {}

StreamingEouAsrManager::~StreamingEouAsrManager() = default;

std::string StreamingEouAsrManager::displayName() const {
  return "Parakeet EOU 120M (" + std::to_string(chunkSize().durationMs()) + "ms)";
}

void StreamingEouAsrManager::loadModels(const std::filesystem::path& folder) {
  stream_->useModels(std::make_shared<const StreamingEouModels>(StreamingEouModels::load(folder, configuration(), logger_)));
}

void StreamingEouAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                        const std::optional<coreml::MLModelConfiguration>& configuration,
                                        const ProgressHandler& progressHandler,
                                        const platform::CancellationToken& cancel) {
  configuration_.replace(configuration);
  StreamingEouModels::source(chunkSize()).load(to, progressHandler, cancel, [&](const std::filesystem::path& folder) {
    loadModels(folder);
  });
}

void StreamingEouAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

std::string StreamingEouAsrManager::process(const AudioPCMBuffer& audioBuffer) {
  stream_->process(audioBuffer);
  return "";
}

void StreamingEouAsrManager::cleanup() {
  stream_->release();
  logger_.info("StreamingEouAsrManager resources cleaned up");
}

}  // namespace sonveil
