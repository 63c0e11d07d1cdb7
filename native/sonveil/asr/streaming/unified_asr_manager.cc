#include "sonveil/asr/streaming/unified_asr_manager.h"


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
    : UnifiedAsrManager(std::make_shared<UnifiedOfflineStream>(nullptr, checkedOffline(config)), std::move(configuration),
                        config, encoderPrecision) {}

UnifiedAsrManager::UnifiedAsrManager(std::shared_ptr<UnifiedOfflineStream> stream,
                                     std::optional<coreml::MLModelConfiguration> configuration, UnifiedConfig config,
                                     UnifiedEncoderPrecision encoderPrecision)
    : StreamingAsrManager(stream),
      stream_(std::move(stream)),
      config_(config),
      encoderPrecision_(encoderPrecision),
      layout_{config_},
      mlConfiguration_(streamingConfigurationOrDefault(std::move(configuration))) {}

UnifiedAsrManager::~UnifiedAsrManager() = default;

UnifiedAsrManager::LoadedComputeUnits UnifiedAsrManager::loadedComputeUnits() const {
  const auto models = stream_->models();
  auto units = [&](const std::shared_ptr<coreml::MLModel> UnifiedModels::*model) -> std::optional<coreml::MLComputeUnits> {
    if (!models || !(models.get()->*model)) return std::nullopt;
    return (models.get()->*model)->configuration().computeUnits;
  };
  return LoadedComputeUnits{units(&UnifiedModels::encoder), units(&UnifiedModels::decoder),
                            units(&UnifiedModels::jointDecision)};
}

void UnifiedAsrManager::loadModels(const std::filesystem::path& folder) {
  stream_->useModels(
      std::make_shared<const UnifiedModels>(UnifiedModels::loadOffline(folder, encoderPrecision_, mlConfiguration(), logger_)));
}

void UnifiedAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                   const std::optional<coreml::MLModelConfiguration>& configuration,
                                   const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  mlConfiguration_.replace(configuration);
  UnifiedModels::offlineSource(encoderPrecision_).load(to, progressHandler, cancel,
                                      [&](const std::filesystem::path& folder) { loadModels(folder); });
}

void UnifiedAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

void UnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                    const CtcModels& ctcModels,
                                                    std::optional<VocabularyRescorer::Config> config) {
  stream_->useVocabularyBoosting(std::make_shared<const VocabularyBoostingSession>(
      vocabulary, ctcModels, config ? *config : VocabularyBoostingSession::itnDefaultConfig()));
  logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

std::string UnifiedAsrManager::transcribe(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return transcribe(std::span<const float>(samples));
}

void UnifiedAsrManager::cleanup() {
  stream_->release();
  logger_.info("UnifiedAsrManager resources cleaned up");
}

}  // namespace sonveil
