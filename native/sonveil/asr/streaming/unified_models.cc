#include "sonveil/asr/streaming/unified_models.h"

#include <set>

#include "platform/base/error.h"
#include "sonveil/asr/streaming/unified_model_names.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {

using coreml::MLComputeUnits;
using coreml::MLModelConfiguration;

// The int8 encoder is not offered the GPU when all units were allowed; otherwise the engine's own.
MLModelConfiguration encoderConfiguration(const MLModelConfiguration& configuration,
                                          UnifiedEncoderPrecision precision) {
  if (precision == UnifiedEncoderPrecision::int8 && configuration.computeUnits == MLComputeUnits::all) {
    return ModelLoader::configuration(MLComputeUnits::cpuAndNeuralEngine);
  }
  return configuration;
}

// An int8 encoder that fails is logged at error level before the error is passed on.
std::shared_ptr<coreml::MLModel> loadEncoder(const std::filesystem::path& file,
                                             const MLModelConfiguration& configuration,
                                             UnifiedEncoderPrecision precision, const AppLogger& logger) {
  try {
    return ModelLoader::open(file, configuration);
  } catch (const std::exception& error) {
    if (precision == UnifiedEncoderPrecision::int8) {
      logger.error(
          "int8 unified encoder failed to load. On some A-series chips (A16 verified) it cannot build an execution "
          "plan on any compute unit even from an intact download \u2014 retry with encoderPrecision: .fp16"
          ". Underlying error: " +
          platform::describe(error));
    }
    throw;
  }
}

// The encoder file, the decoder, the joint decision and the vocabulary.
std::set<std::string> requiredFiles(std::string encoderFile) {
  namespace names = ModelNames::ParakeetUnified;
  return {std::move(encoderFile), std::string(names::decoderFile), std::string(names::jointDecisionFile),
          std::string(names::vocab)};
}

}  // namespace

UnifiedModels UnifiedModels::load(const std::filesystem::path& folder, const std::string& encoderFile,
                                  const MLModelConfiguration& configuration, UnifiedEncoderPrecision precision,
                                  const AppLogger& logger) {
  namespace names = ModelNames::ParakeetUnified;
  UnifiedModels models;
  models.encoder = loadEncoder(folder / encoderFile, encoderConfiguration(configuration, precision), precision, logger);
  // Decoder and joint decision run on the CPU only.
  const MLModelConfiguration cpuOnly = ModelLoader::configuration(MLComputeUnits::cpuOnly);
  models.decoder = ModelLoader::open(folder / names::decoderFile, cpuOnly);
  models.jointDecision = ModelLoader::open(folder / names::jointDecisionFile, cpuOnly);
  models.tokenizer = std::make_shared<const Tokenizer>(folder / names::vocab);
  models.vocabulary =
      std::make_shared<const ParakeetVocabulary>(models.tokenizer->vocabulary().begin(), models.tokenizer->vocabulary().end());
  return models;
}

UnifiedModels UnifiedModels::loadStreaming(const std::filesystem::path& folder, const UnifiedConfig& config,
                                           UnifiedEncoderPrecision precision, const MLModelConfiguration& configuration,
                                           const AppLogger& logger) {
  logger.info("Loading Parakeet Unified CoreML models from " + folder.string() + "...");
  UnifiedModels models =
      load(folder, ModelNames::ParakeetUnified::streamingEncoderFile(precision, config.contextSuffix()), configuration,
           precision, logger);
  logger.info("Parakeet Unified models loaded (latency " + std::to_string(config.latencyMs()) + "ms).");
  return models;
}

UnifiedModels UnifiedModels::loadOffline(const std::filesystem::path& folder, UnifiedEncoderPrecision precision,
                                         const MLModelConfiguration& configuration, const AppLogger& logger) {
  logger.info("Loading Parakeet Unified offline CoreML models from " + folder.string() + "...");
  UnifiedModels models = load(folder, std::string(ModelNames::ParakeetUnified::offlineEncoderFile(precision)),
                              configuration, precision, logger);
  logger.info("Parakeet Unified offline models loaded (15 s window, 2 s overlap).");
  return models;
}

StreamingModelSource UnifiedModels::streamingSource(const UnifiedConfig& config, UnifiedEncoderPrecision precision) {
  config.validate();
  return {[] { return MLModelConfigurationUtils::defaultModelsDirectory(); }, Repo(Repo::parakeetUnified),
          requiredFiles(ModelNames::ParakeetUnified::streamingEncoderFile(precision, config.contextSuffix())),
          precision == UnifiedEncoderPrecision::fp16 ? std::optional<std::string>("fp16") : std::nullopt};
}

StreamingModelSource UnifiedModels::offlineSource(UnifiedEncoderPrecision precision) {
  return {[] { return MLModelConfigurationUtils::defaultModelsDirectory(); }, Repo(Repo::parakeetUnified),
          requiredFiles(std::string(ModelNames::ParakeetUnified::offlineEncoderFile(precision))),
          precision == UnifiedEncoderPrecision::int8 ? "offline" : "offline-fp16"};
}

}  // namespace sonveil
