#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"


namespace sonveil {

namespace {

// Checked before anything is built on it: its file names and windows come from it.
const UnifiedConfig& checkedUnified(const UnifiedConfig& config) {
  config.validate();
  return config;
}

}  // namespace

StreamingUnifiedAsrManager::StreamingUnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration,
                                                       UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision)
    : StreamingUnifiedAsrManager(std::make_shared<StreamingUnifiedStream>(nullptr, checkedUnified(config)),
                                 std::move(configuration), config, encoderPrecision) {}

StreamingUnifiedAsrManager::StreamingUnifiedAsrManager(std::shared_ptr<StreamingUnifiedStream> stream,
                                                       std::optional<coreml::MLModelConfiguration> configuration,
                                                       UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision)
    : StreamingAsrManager(stream),
      stream_(std::move(stream)),
      config_(config),
      encoderPrecision_(encoderPrecision),
      mlConfiguration_(streamingConfigurationOrDefault(std::move(configuration))) {}

StreamingUnifiedAsrManager::~StreamingUnifiedAsrManager() = default;

std::string StreamingUnifiedAsrManager::displayName() const {
  return "Parakeet Unified 0.6B (" + std::to_string(config_.latencyMs()) + "ms)";
}

void StreamingUnifiedAsrManager::loadModels(const std::filesystem::path& folder) {
  stream_->useModels(std::make_shared<const UnifiedModels>(
      UnifiedModels::loadStreaming(folder, config_, encoderPrecision_, mlConfiguration(), logger_)));
}

void StreamingUnifiedAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                            const std::optional<coreml::MLModelConfiguration>& configuration,
                                            const ProgressHandler& progressHandler,
                                            const platform::CancellationToken& cancel) {
  mlConfiguration_.replace(configuration);
  UnifiedModels::streamingSource(config_, encoderPrecision_).load(to, progressHandler, cancel,
                                               [&](const std::filesystem::path& folder) { loadModels(folder); });
}

void StreamingUnifiedAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

void StreamingUnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                             const CtcModels& ctcModels,
                                                             std::optional<VocabularyRescorer::Config> config) {
  stream_->useVocabularyBoosting(std::make_shared<const VocabularyBoostingSession>(
      vocabulary, ctcModels, config ? *config : VocabularyBoostingSession::itnDefaultConfig()));
  logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

std::vector<WordTiming> StreamingUnifiedAsrManager::consumeWordTimings() {
  return buildWordTimings(consumeTokenTimings());
}

void StreamingUnifiedAsrManager::cleanup() {
  stream_->release();
  logger_.info("StreamingUnifiedAsrManager resources cleaned up");
}

}  // namespace sonveil
