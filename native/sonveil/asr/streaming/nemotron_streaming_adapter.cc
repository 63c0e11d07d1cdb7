#include "sonveil/asr/streaming/nemotron_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_stream.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

NemotronStreamingAdapter::NemotronStreamingAdapter(std::string engineName, NemotronChunkSize chunkSize,
                                                   StreamingRecognizerConfig config)
    : engineName_(std::move(engineName)), chunkSize_(chunkSize), config_(std::move(config)) {
  config_.validate();
}

std::string NemotronStreamingAdapter::displayName() const {
  const auto models = this->models();
  return "Nemotron 0.6B (" + std::to_string(models ? models->config.chunkMs : int64_t{chunkSize_.rawValue()}) + "ms)";
}

std::shared_ptr<const StreamingNemotronModels> NemotronStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void NemotronStreamingAdapter::doInitialize(const ProgressHandler& progress,
                                            const platform::CancellationToken& cancel) {
  if (isReady()) return;
  std::shared_ptr<const StreamingNemotronModels> loaded;
  const auto load = [&](const std::filesystem::path& folder) {
    logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
    auto models = std::make_shared<StreamingNemotronModels>();
    models->config = StreamingNemotronModels::readConfig(folder, NemotronStreamingConfig(), logger_);
    StreamingNemotronModels::loadFiles(*models, folder, {}, logger_);
    StreamingNemotronStream probe(models);
    if (!probe.encoderProducesNonZeroOutput()) throw StreamingNemotronAsrManager::zeroEncoderError();
    logger_.info("Nemotron models loaded successfully (" + std::to_string(models->config.chunkMs) + "ms chunks).");
    loaded = std::move(models);
  };
  StreamingNemotronAsrManager::modelSource(chunkSize_).loadFolder(config_.modelDirectory, progress, cancel, load);
  std::lock_guard lock(mutex_);
  models_ = std::move(loaded);
}

std::unique_ptr<StreamingRecognitionStream> NemotronStreamingAdapter::doOpenStream() {
  auto models = this->models();
  if (!models) throw ASRError::notInitialized();
  return std::make_unique<StreamingNemotronStream>(std::move(models));
}

}  // namespace sonveil
