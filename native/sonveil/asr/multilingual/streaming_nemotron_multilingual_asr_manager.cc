#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"

#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/hub/ml_model_configuration_utils.h"

namespace sonveil {

StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<coreml::MLModelConfiguration> configuration)
    : stream_(configuration ? std::move(*configuration)
                            : MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine)) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

void StreamingNemotronMultilingualAsrManager::loadModels(const std::filesystem::path& folder,
                                                         const platform::CancellationToken& cancel) {
  logger_.info("Loading Nemotron multilingual CoreML models from " + folder.string() + "...");
  SharedNemotronMultilingualModels models;
  models.config = MultilingualModelFiles::readConfig(folder, logger_);
  models.mlConfiguration = stream_.mlConfiguration();
  try {
    MultilingualModelFiles::loadModels(models, folder, logger_, cancel);
  } catch (...) {
    // Models of an earlier folder never mix with this one's; what this one got to stays.
    stream_.adopt(models, folder, MultilingualStream::Adoption::partialLoad);
    throw;
  }
  stream_.adopt(models, folder, MultilingualStream::Adoption::loadedFolder);
  stream_.warmupModels(cancel);
  logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(models.config.chunkMs) +
               "ms chunks).");
}

void StreamingNemotronMultilingualAsrManager::loadFromShared(const SharedNemotronMultilingualModels& shared) {
  stream_.adopt(shared, std::nullopt, MultilingualStream::Adoption::sharedRecord);
  logger_.info("Nemotron multilingual manager initialized from shared models (" +
               std::to_string(shared.config.chunkMs) + "ms chunks).");
}

void StreamingNemotronMultilingualAsrManager::cleanup() {
  stream_.release();
  logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

std::string StreamingNemotronMultilingualAsrManager::process(const AudioPCMBuffer& buffer,
                                                             const platform::CancellationToken& cancel) {
  stream_.process(buffer, cancel);
  return "";
}

std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples,
                                                             const platform::CancellationToken& cancel) {
  stream_.process(samples, cancel);
  return "";
}

// MARK: - Loading rules

std::optional<std::filesystem::path> StreamingNemotronMultilingualAsrManager::locateOptionalModelBundle(
    const std::filesystem::path& folder, const std::string& compiled, const std::string& uncompiled) const {
  return MultilingualModelFiles::locateOptionalModelBundle(folder, compiled, uncompiled, logger_);
}

coreml::MLModelConfiguration StreamingNemotronMultilingualAsrManager::computeUnitOverride(
    const std::string& name, const coreml::MLModelConfiguration& base, const AppLogger& logger) {
  return MultilingualModelFiles::computeUnitOverride(name, base, logger);
}

std::optional<coreml::MLPredictionOptions> StreamingNemotronMultilingualAsrManager::makePredictionOptions(
    const coreml::MLModel* model) {
  return MultilingualModelFiles::makePredictionOptions(model);
}

}  // namespace sonveil
