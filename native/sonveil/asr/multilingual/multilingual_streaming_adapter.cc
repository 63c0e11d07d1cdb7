#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"

#include <utility>

#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/hub/ml_model_configuration_utils.h"

namespace sonveil {
namespace {

StreamingRecognizerConfig validated(StreamingRecognizerConfig config) {
  config.validate();
  return config;
}

}  // namespace

MultilingualStreamingAdapter::MultilingualStreamingAdapter(StreamingRecognizerConfig config)
    : config_(validated(std::move(config))) {}

std::shared_ptr<const MultilingualVariantModels> MultilingualStreamingAdapter::load(
    const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  using Manager = StreamingNemotronMultilingualAsrManager;
  const std::filesystem::path folder =
      config_.modelDirectory ? *config_.modelDirectory
                             : Manager::downloadVariant(config_.language.value_or("en"), chunkMs, std::nullopt, progress,
                                                        cancel);
  logger_.info("Loading Nemotron multilingual CoreML models from " + folder.string() + "...");
  auto loaded = std::make_shared<const MultilingualVariantModels>(MultilingualVariantModels{
      MultilingualModelFiles::loadVariant(folder,
                           MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine),
                           logger_, cancel),
      folder});
  // Warmed once on a stream of its own, before any source's stream opens.
  MultilingualStream warming(loaded->models.mlConfiguration);
  warming.adopt(loaded->models, folder, MultilingualStream::Adoption::loadedFolder);
  warming.warmupModels(cancel);
  logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(loaded->models.config.chunkMs) +
               "ms chunks).");
  return loaded;
}

std::unique_ptr<StreamingRecognitionStream> MultilingualStreamingAdapter::doOpenStream() {
  const auto loaded = loadedModels();
  auto stream = std::make_unique<MultilingualStream>(loaded->models.mlConfiguration);
  stream->adopt(loaded->models, loaded->folder, MultilingualStream::Adoption::loadedFolder);
  if (config_.language) stream->setLanguage(config_.language);
  return stream;
}

}  // namespace sonveil
