#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"

#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"

namespace sonveil {

LockedStreamingAsrManager::LockedStreamingAsrManager(std::string name, const std::string& logCategory,
                                                     coreml::MLModelConfiguration configuration, ModelSource source)
    : logger_(logCategory), lock_(AppLogger(logCategory)), mlConfiguration_(std::move(configuration)),
      name_(std::move(name)), source_(std::move(source)) {}

LockedStreamingAsrManager::~LockedStreamingAsrManager() = default;

coreml::MLModelConfiguration LockedStreamingAsrManager::configurationOrDefault(
    std::optional<coreml::MLModelConfiguration> configuration) {
  return configuration ? std::move(*configuration)
                       : MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
}

coreml::MLModelConfiguration LockedStreamingAsrManager::mlConfiguration() const {
  return lock_.locked([&](EngineLock::Hold&) { return mlConfiguration_; });
}

void LockedStreamingAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                           const std::optional<coreml::MLModelConfiguration>& configuration,
                                           const ProgressHandler& progressHandler,
                                           const platform::CancellationToken& cancel) {
  if (configuration) {
    lock_.locked([&](EngineLock::Hold&) { mlConfiguration_ = *configuration; });
  }
  const std::filesystem::path root = to ? *to : source_.defaultRoot();
  const std::filesystem::path folder = root / source_.repo.folderName();
  ModelLoader::loadWithRecovery(source_.repo, root, source_.required, source_.variant, DownloadConfig::defaultConfig(),
                                progressHandler, [&] { loadModels(folder); }, cancel);
}

LockedStreamingAsrManager::LoadedModels LockedStreamingAsrManager::installModels(
    const std::function<std::shared_ptr<coreml::MLModel>()>& loadEncoder, const std::filesystem::path& decoderFile,
    const std::filesystem::path& jointFile, const coreml::MLModelConfiguration& configuration) {
  LoadedModels models;
  models.encoder = loadEncoder();
  install(encoder_, models.encoder);
  models.decoder = ModelLoader::open(decoderFile, configuration);
  install(decoder_, models.decoder);
  models.joint = ModelLoader::open(jointFile, configuration);
  install(joint_, models.joint);
  return models;
}

void LockedStreamingAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

void LockedStreamingAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted outside the lock: a capture thread never waits for a window.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  lock_.locked([&](EngineLock::Hold&) { appendSamplesLocked(samples); });
}

void LockedStreamingAsrManager::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    resetLocked(hold);
    hold.markChanged();
  });
}

void LockedStreamingAsrManager::cleanup() {
  lock_.locked([&](EngineLock::Hold& hold) {
    releaseLocked(hold);
    encoder_.reset();
    decoder_.reset();
    joint_.reset();
    tokenizer_.reset();
    hold.markChanged();
  });
  logger_.info(name_ + " resources cleaned up");
}

void LockedStreamingAsrManager::setPartialTranscriptCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { partialCallback_ = std::move(callback); });
}

void LockedStreamingAsrManager::setEncoderPredictionForTesting(EncoderPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { encoderPrediction_ = std::move(prediction); });
}

}  // namespace sonveil
