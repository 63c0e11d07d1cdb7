#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"

#include <utility>

#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

StreamingRecognizerConfig validated(StreamingRecognizerConfig config) {
  config.validate();
  return config;
}

}  // namespace

MultilingualStreamingAdapter::MultilingualStreamingAdapter(StreamingRecognizerConfig config)
    : config_(validated(std::move(config))) {}

std::shared_ptr<const SharedNemotronMultilingualModels> MultilingualStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void MultilingualStreamingAdapter::doInitialize(const ProgressHandler& progress,
                                                const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  using Manager = StreamingNemotronMultilingualAsrManager;
  const std::filesystem::path folder =
      config_.modelDirectory ? *config_.modelDirectory
                             : Manager::downloadVariant(config_.language.value_or("en"), chunkMs, std::nullopt, progress,
                                                        cancel);
  logger_.info("Loading Nemotron multilingual CoreML models from " + folder.string() + "...");
  auto models = std::make_shared<const SharedNemotronMultilingualModels>(Manager::loadVariant(
      folder, MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine), logger_,
      cancel));
  // Warmed once on a stream of its own, before any source's stream opens.
  MultilingualStream warming(models->mlConfiguration);
  warming.adopt(*models, folder, MultilingualStream::Adoption::loadedFolder);
  warming.warmupModels(cancel);
  logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(models->config.chunkMs) +
               "ms chunks).");
  std::lock_guard lock(mutex_);
  models_ = std::move(models);
  folder_ = folder;
}

std::unique_ptr<StreamingRecognitionStream> MultilingualStreamingAdapter::doOpenStream() {
  std::shared_ptr<const SharedNemotronMultilingualModels> models;
  std::filesystem::path folder;
  {
    std::lock_guard lock(mutex_);
    models = models_;
    folder = folder_;
  }
  if (!models) throw ASRError::notInitialized();
  auto stream = std::make_unique<MultilingualStream>(models->mlConfiguration);
  stream->adopt(*models, folder, MultilingualStream::Adoption::loadedFolder);
  if (config_.language) stream->setLanguage(config_.language);
  return stream;
}

}  // namespace sonveil
