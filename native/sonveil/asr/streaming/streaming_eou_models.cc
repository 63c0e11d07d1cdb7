#include "sonveil/asr/streaming/streaming_eou_models.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {

constexpr std::string_view kFusedModelFile = "decoder_joint_decision_fused.mlmodelc";

bool fusedSwitchOn() {
  const char* value = std::getenv("SONV_EOU_FUSED");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

StreamingEouModels StreamingEouModels::load(const std::filesystem::path& folder,
                                            const coreml::MLModelConfiguration& configuration, const AppLogger& logger) {
  namespace names = ModelNames::ParakeetEOU;
  logger.info("Loading CoreML models from " + folder.string() + "...");
  StreamingEouModels models;
  models.encoder = ModelLoader::open(folder / names::encoderFile, configuration);
  models.decoder = ModelLoader::open(folder / names::decoderFile, configuration);
  models.joint = ModelLoader::open(folder / names::jointFile, configuration);
  models.tokenizer = std::make_shared<const Tokenizer>(folder / names::vocab);
  if (fusedSwitchOn()) {
    const std::filesystem::path fusedPath = folder / kFusedModelFile;
    std::error_code ec;
    if (std::filesystem::exists(fusedPath, ec)) {
      models.fused = ModelLoader::open(fusedPath, configuration);
      logger.info("SONV_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)");
    } else {
      logger.warning("SONV_EOU_FUSED=1 set but " + fusedPath.filename().string() + " not found in " +
                     folder.string() + "; using reference decoder+joint path");
    }
  }
  logger.info("Models loaded successfully.");
  return models;
}

std::filesystem::path StreamingEouModels::defaultCacheDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory() / "parakeet-eou-streaming";
}

StreamingModelSource StreamingEouModels::source(StreamingChunkSize chunkSize) {
  return {&defaultCacheDirectory, chunkSize.repo(), ModelNames::ParakeetEOU::requiredModels(), std::nullopt};
}

}  // namespace sonveil
