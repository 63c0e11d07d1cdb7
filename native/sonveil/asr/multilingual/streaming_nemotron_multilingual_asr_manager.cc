#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"

#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/hub/ml_model_configuration_utils.h"

namespace sonveil {

StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<coreml::MLModelConfiguration> configuration)
    : stream_(configuration ? std::move(*configuration)
                            : MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine)) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::loadVariant(
    const std::filesystem::path& folder, const coreml::MLModelConfiguration& configuration, const AppLogger& logger,
    const platform::CancellationToken& cancel) {
  SharedNemotronMultilingualModels models;
  models.config = MultilingualModelFiles::readConfig(folder, logger);
  models.mlConfiguration = configuration;
  MultilingualModelFiles::loadModels(models, folder, logger, cancel);
  return models;
}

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

std::filesystem::path StreamingNemotronMultilingualAsrManager::locateModelBundle(const std::filesystem::path& folder,
                                                                                 const std::string& compiled,
                                                                                 const std::string& uncompiled) const {
  return MultilingualModelFiles::locateModelBundle(folder, compiled, uncompiled, logger_);
}

std::optional<std::filesystem::path> StreamingNemotronMultilingualAsrManager::locateOptionalModelBundle(
    const std::filesystem::path& folder, const std::string& compiled, const std::string& uncompiled) const {
  return MultilingualModelFiles::locateOptionalModelBundle(folder, compiled, uncompiled, logger_);
}

std::shared_ptr<coreml::MLModel> StreamingNemotronMultilingualAsrManager::openOptionalModelBundle(
    const std::filesystem::path& folder, const std::string& stem, const coreml::MLModelConfiguration& configuration,
    const AppLogger& logger) {
  return MultilingualModelFiles::openOptionalModelBundle(folder, stem, configuration, logger);
}

std::shared_ptr<coreml::MLModel> StreamingNemotronMultilingualAsrManager::openModelBundle(
    const std::filesystem::path& folder, const std::string& stem, const coreml::MLModelConfiguration& configuration,
    const AppLogger& logger) {
  return MultilingualModelFiles::openModelBundle(folder, stem, configuration, logger);
}

coreml::MLModelConfiguration StreamingNemotronMultilingualAsrManager::computeUnitOverride(
    const std::string& name, const coreml::MLModelConfiguration& base, const AppLogger& logger) {
  return MultilingualModelFiles::computeUnitOverride(name, base, logger);
}

std::optional<coreml::MLPredictionOptions> StreamingNemotronMultilingualAsrManager::makePredictionOptions(
    const coreml::MLModel* model) {
  return MultilingualModelFiles::makePredictionOptions(model);
}

int64_t StreamingNemotronMultilingualAsrManager::findMaxIndex(const coreml::MLMultiArray& logits) {
  return maxLogitIndex(logits);
}

}  // namespace sonveil
