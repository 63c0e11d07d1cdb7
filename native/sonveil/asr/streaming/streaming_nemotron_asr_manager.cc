#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"

#include "sonveil/asr/nemotron/max_logit_index.h"

namespace sonveil {

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::optional<coreml::MLModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : StreamingNemotronAsrManager(std::make_shared<StreamingNemotronStream>(nullptr), std::move(configuration),
                                  requestedChunkSize) {}

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::shared_ptr<StreamingNemotronStream> stream,
                                                         std::optional<coreml::MLModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : StreamingAsrManager(stream),
      stream_(std::move(stream)),
      requestedChunkSize_(requestedChunkSize),
      mlConfiguration_(streamingConfigurationOrDefault(std::move(configuration))) {}

StreamingNemotronAsrManager::~StreamingNemotronAsrManager() = default;

std::string StreamingNemotronAsrManager::displayName() const {
  return "Nemotron 0.6B (" + std::to_string(config().chunkMs) + "ms)";
}

void StreamingNemotronAsrManager::loadModels(const std::filesystem::path& folder) {
  logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
  auto models = std::make_shared<StreamingNemotronModels>();
  models->config = StreamingNemotronModels::readConfig(folder, config(), logger_);
  try {
    StreamingNemotronModels::loadFiles(*models, folder, mlConfiguration(), logger_);
  } catch (...) {
    // What loaded stays, as each piece does once it is there.
    stream_->useModels(models, /*freshState=*/false);
    throw;
  }
  stream_->useModels(models, /*freshState=*/true);
  if (!stream_->encoderProducesNonZeroOutput()) throw StreamingNemotronModels::zeroEncoderError();
  stream_->resetStates();
  logger_.info("Nemotron models loaded successfully (" + std::to_string(models->config.chunkMs) + "ms chunks).");
}

void StreamingNemotronAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                             const std::optional<coreml::MLModelConfiguration>& configuration,
                                             const ProgressHandler& progressHandler,
                                             const platform::CancellationToken& cancel) {
  mlConfiguration_.replace(configuration);
  StreamingNemotronModels::source(requestedChunkSize_).load(to, progressHandler, cancel,
                                        [&](const std::filesystem::path& folder) { loadModels(folder); });
}

void StreamingNemotronAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

std::string StreamingNemotronAsrManager::process(const AudioPCMBuffer& audioBuffer) {
  stream_->process(audioBuffer);
  return "";
}

void StreamingNemotronAsrManager::cleanup() {
  stream_->release();
  logger_.info("StreamingNemotronAsrManager resources cleaned up");
}

int64_t StreamingNemotronAsrManager::findMaxIndex(const coreml::MLMultiArray& logits) { return maxLogitIndex(logits); }

}  // namespace sonveil
