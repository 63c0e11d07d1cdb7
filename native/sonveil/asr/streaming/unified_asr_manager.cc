#include "sonveil/asr/streaming/unified_asr_manager.h"

#include "sonveil/asr/streaming/unified_model_names.h"

namespace sonveil {

namespace {

// Refused before anything loads: a frame or rate of zero would divide by zero in the layout.
const UnifiedConfig& checkedOffline(const UnifiedConfig& config) {
  config.validate();
  return config;
}

}  // namespace

UnifiedAsrManager::UnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration, UnifiedConfig config,
                                     UnifiedEncoderPrecision encoderPrecision)
    : OneStreamAsrManager(nullptr, checkedOffline(config)),
      config_(config),
      encoderPrecision_(encoderPrecision),
      layout_{config_},
      mlConfiguration_(streamingConfigurationOrDefault(std::move(configuration))) {}

UnifiedAsrManager::~UnifiedAsrManager() = default;

UnifiedAsrManager::LoadedComputeUnits UnifiedAsrManager::loadedComputeUnits() const {
  const auto models = stream_.models();
  auto units = [&](const std::shared_ptr<coreml::MLModel> UnifiedModels::*model) -> std::optional<coreml::MLComputeUnits> {
    if (!models || !(models.get()->*model)) return std::nullopt;
    return (models.get()->*model)->configuration().computeUnits;
  };
  return LoadedComputeUnits{units(&UnifiedModels::encoder), units(&UnifiedModels::decoder),
                            units(&UnifiedModels::jointDecision)};
}

StreamingModelSource UnifiedAsrManager::modelSource(UnifiedEncoderPrecision encoderPrecision) {
  return {&UnifiedModels::defaultModelsRoot, Repo(Repo::parakeetUnified),
          UnifiedModels::requiredFiles(std::string(ModelNames::ParakeetUnified::offlineEncoderFile(encoderPrecision))),
          encoderPrecision == UnifiedEncoderPrecision::int8 ? "offline" : "offline-fp16"};
}

UnifiedModels UnifiedAsrManager::loadOfflineModels(const std::filesystem::path& folder,
                                                   UnifiedEncoderPrecision encoderPrecision,
                                                   const coreml::MLModelConfiguration& configuration,
                                                   const AppLogger& logger) {
  logger.info("Loading Parakeet Unified offline CoreML models from " + folder.string() + "...");
  UnifiedModels models = UnifiedModels::load(
      folder, std::string(ModelNames::ParakeetUnified::offlineEncoderFile(encoderPrecision)), configuration,
      encoderPrecision, logger);
  logger.info("Parakeet Unified offline models loaded (15 s window, 2 s overlap).");
  return models;
}

void UnifiedAsrManager::loadModels(const std::filesystem::path& folder) {
  stream_.useModels(
      std::make_shared<const UnifiedModels>(loadOfflineModels(folder, encoderPrecision_, mlConfiguration(), logger_)));
}

void UnifiedAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                   const std::optional<coreml::MLModelConfiguration>& configuration,
                                   const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  mlConfiguration_.replace(configuration);
  modelSource(encoderPrecision_).load(to, progressHandler, cancel,
                                      [&](const std::filesystem::path& folder) { loadModels(folder); });
}

void UnifiedAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

void UnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                    const CtcModels& ctcModels,
                                                    std::optional<VocabularyRescorer::Config> config) {
  stream_.useVocabularyBoosting(std::make_shared<const VocabularyBoostingSession>(
      vocabulary, ctcModels, config ? *config : VocabularyBoostingSession::itnDefaultConfig()));
  logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

std::string UnifiedAsrManager::transcribe(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return transcribe(std::span<const float>(samples));
}

void UnifiedAsrManager::cleanup() {
  stream_.release();
  logger_.info("UnifiedAsrManager resources cleaned up");
}

}  // namespace sonveil
