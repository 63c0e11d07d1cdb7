#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"

#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::optional<coreml::MLModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : OneStreamAsrManager(nullptr),
      requestedChunkSize_(requestedChunkSize),
      mlConfiguration_(streamingConfigurationOrDefault(std::move(configuration))) {}

StreamingNemotronAsrManager::~StreamingNemotronAsrManager() = default;

std::string StreamingNemotronAsrManager::displayName() const {
  return "Nemotron 0.6B (" + std::to_string(config().chunkMs) + "ms)";
}

StreamingModelSource StreamingNemotronAsrManager::modelSource(std::optional<NemotronChunkSize> chunkSize) {
  namespace names = ModelNames::NemotronStreaming;
  return {&defaultModelsRoot,
          chunkSize ? chunkSize->repo() : Repo(Repo::nemotronStreaming2240),
          {std::string(names::encoderInt8File), std::string(names::decoderFile), std::string(names::jointFile),
           std::string(names::tokenizer)},
          std::nullopt};
}

ASRError StreamingNemotronAsrManager::zeroEncoderError() {
  return ASRError::encoderInstantiationFailed(
      "Nemotron int8 encoder returned all-zero output on a load-time probe \u2014 the ANE program did not "
      "instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). This is the iPadOS cold-start "
      "failure; re-download or update the encoder model.");
}

void StreamingNemotronAsrManager::loadModels(const std::filesystem::path& folder) {
  logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
  auto models = std::make_shared<StreamingNemotronModels>();
  models->config = StreamingNemotronModels::readConfig(folder, config(), logger_);
  try {
    StreamingNemotronModels::loadFiles(*models, folder, mlConfiguration(), logger_);
  } catch (...) {
    // What loaded stays, as each piece does once it is there.
    stream_.useModels(models, /*freshState=*/false);
    throw;
  }
  stream_.useModels(models, /*freshState=*/true);
  if (!stream_.encoderProducesNonZeroOutput()) throw zeroEncoderError();
  stream_.resetStates();
  logger_.info("Nemotron models loaded successfully (" + std::to_string(models->config.chunkMs) + "ms chunks).");
}

void StreamingNemotronAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                             const std::optional<coreml::MLModelConfiguration>& configuration,
                                             const ProgressHandler& progressHandler,
                                             const platform::CancellationToken& cancel) {
  mlConfiguration_.replace(configuration);
  modelSource(requestedChunkSize_).load(to, progressHandler, cancel,
                                        [&](const std::filesystem::path& folder) { loadModels(folder); });
}

void StreamingNemotronAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, nullptr); }

std::string StreamingNemotronAsrManager::process(const AudioPCMBuffer& audioBuffer) {
  stream_.process(audioBuffer);
  return "";
}

void StreamingNemotronAsrManager::cleanup() {
  stream_.release();
  logger_.info("StreamingNemotronAsrManager resources cleaned up");
}

int64_t StreamingNemotronAsrManager::findMaxIndex(const coreml::MLMultiArray& logits) { return maxLogitIndex(logits); }

std::filesystem::path StreamingNemotronAsrManager::defaultModelsRoot() {
  return MLModelConfigurationUtils::defaultModelsDirectory();
}

}  // namespace sonveil
