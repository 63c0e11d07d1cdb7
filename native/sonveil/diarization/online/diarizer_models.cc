#include "sonveil/diarization/online/diarizer_models.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/number_format.h"

#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {

void DiarizerConfig::validate() const {
  const float duration = chunkDuration, overlap = chunkOverlap;
  if (!std::isfinite(duration) || !std::isfinite(overlap)) {
    throw DiarizerError::processingFailed("Chunk duration " + platform::formatShortest(duration) + " s and overlap " +
                                          platform::formatShortest(overlap) + " s must be finite");
  }
  // Halves away from zero, as the chunking does.
  const double seconds = std::round(static_cast<double>(duration));
  const double overlapSeconds = std::round(static_cast<double>(overlap));
  // The segmentation model sees 10 s: a longer chunk would be diarized only in part.
  constexpr double segmentationSeconds =
      static_cast<double>(DiarizerModels::segmentationSamples) / DiarizerModels::sampleRate;
  if (seconds > segmentationSeconds) {
    throw DiarizerError::processingFailed("Chunk duration " + platform::formatShortest(duration) +
                                          " s rounds to more than the segmentation model's 10 s");
  }
  if (seconds == overlapSeconds) {
    throw DiarizerError::processingFailed("Chunk duration " + platform::formatShortest(duration) + " s and overlap " +
                                          platform::formatShortest(overlap) + " s leave no step between chunks");
  }
  if (seconds < 1) {
    throw DiarizerError::processingFailed("Chunk duration " + platform::formatShortest(duration) +
                                          " s rounds to less than 1 s");
  }
}

namespace {

const AppLogger& diarizerModelsLogger() {
  static const AppLogger instance("DiarizerModels");
  return instance;
}

}  // namespace

const std::set<std::string>& DiarizerModels::requiredModelNames() { return ModelNames::Diarizer::requiredModels(); }

DiarizerModels DiarizerModels::download(const std::optional<std::filesystem::path>& to,
                                        const std::optional<coreml::MLModelConfiguration>& configuration,
                                        const ProgressHandler& progressHandler) {
  diarizerModelsLogger().info("Checking for diarizer models...");
  const auto start = std::chrono::steady_clock::now();
  std::filesystem::path directory = to ? *to : defaultModelsDirectory();
  if (!directory.has_filename()) directory = directory.parent_path();  // a trailing separator
  const coreml::MLModelConfiguration config = configuration ? *configuration : defaultConfiguration();
  const std::set<std::string>& names = requiredModelNames();
  const ModelLoader::LoadedModels loaded =
      ModelLoader::loadModels(Repo::diarizer, std::vector<std::string>(names.begin(), names.end()),
                              directory.parent_path(), config.computeUnits, std::nullopt, DownloadConfig::defaultConfig(),
                              progressHandler);
  const auto segmentation = loaded.find(std::string(ModelNames::Diarizer::segmentationFile));
  const auto embedding = loaded.find(std::string(ModelNames::Diarizer::embeddingFile));
  if (segmentation == loaded.end() || embedding == loaded.end()) throw DiarizerError::modelDownloadFailed();
  return {segmentation->second, embedding->second, secondsSince(start)};
}

DiarizerModels DiarizerModels::downloadIfNeeded(const std::optional<std::filesystem::path>& to,
                                                const std::optional<coreml::MLModelConfiguration>& configuration,
                                                const ProgressHandler& progressHandler) {
  return download(to, configuration, progressHandler);
}

DiarizerModels DiarizerModels::load(const std::optional<std::filesystem::path>& from,
                                    const std::optional<coreml::MLModelConfiguration>& configuration,
                                    const ProgressHandler& progressHandler) {
  return download(from ? *from : defaultModelsDirectory(), configuration, progressHandler);
}

DiarizerModels DiarizerModels::load(const std::filesystem::path& localSegmentationModel,
                                    const std::filesystem::path& localEmbeddingModel,
                                    const std::optional<coreml::MLModelConfiguration>& configuration) {
  diarizerModelsLogger().info("Loading predownloaded models");
  const coreml::MLModelConfiguration config = configuration ? *configuration : defaultConfiguration();
  const auto start = std::chrono::steady_clock::now();
  auto segmentation = ModelLoader::open(localSegmentationModel, config);
  auto embedding = ModelLoader::open(localEmbeddingModel, config);
  return {std::move(segmentation), std::move(embedding), secondsSince(start)};
}

std::filesystem::path DiarizerModels::defaultModelsDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory(Repo::diarizer);
}

coreml::MLModelConfiguration DiarizerModels::defaultConfiguration() {
  coreml::MLModelConfiguration configuration;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  configuration.computeUnits =
      std::getenv("CI") != nullptr ? coreml::MLComputeUnits::cpuAndNeuralEngine : coreml::MLComputeUnits::all;
  return configuration;
}

}  // namespace sonveil
