#include "sonveil/asr/streaming/nemotron_streaming_adapter.h"

#include "sonveil/asr/streaming/streaming_nemotron_stream.h"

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

std::shared_ptr<const StreamingNemotronModels> NemotronStreamingAdapter::load(const ProgressHandler& progress,
                                                                              const platform::CancellationToken& cancel) {
  return StreamingNemotronModels::source(chunkSize_).loadFolder(
      config_.modelDirectory, progress, cancel, [&](const std::filesystem::path& folder) {
        logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
        auto models = std::make_shared<StreamingNemotronModels>();
        models->config = StreamingNemotronModels::readConfig(folder, NemotronStreamingConfig(), logger_);
        StreamingNemotronModels::loadFiles(*models, folder, {}, logger_);
        StreamingNemotronStream probe(models);
        if (!probe.encoderProducesNonZeroOutput()) throw StreamingNemotronModels::zeroEncoderError();
        logger_.info("Nemotron models loaded successfully (" + std::to_string(models->config.chunkMs) + "ms chunks).");
        return std::shared_ptr<const StreamingNemotronModels>(std::move(models));
      });
}

std::unique_ptr<StreamingRecognitionStream> NemotronStreamingAdapter::doOpenStream() {
  return std::make_unique<StreamingNemotronStream>(loadedModels());
}

}  // namespace sonveil
