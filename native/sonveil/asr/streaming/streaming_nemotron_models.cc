#include "sonveil/asr/streaming/streaming_nemotron_models.h"

#include <system_error>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {

namespace nemotronNames = ModelNames::NemotronStreaming;

namespace {

bool nemotronFileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

NemotronStreamingConfig StreamingNemotronModels::readConfig(const std::filesystem::path& folder,
                                                            const NemotronStreamingConfig& current,
                                                            const AppLogger& logger) {
  const std::filesystem::path metadata = folder / nemotronNames::metadata;
  if (!nemotronFileExists(metadata)) return current;
  NemotronStreamingConfig loaded(metadata);
  // Refused before any array is shaped by it.
  loaded.validate();
  logger.info("Loaded config: " + std::to_string(loaded.chunkMs) + "ms chunks, " +
              std::to_string(loaded.chunkMelFrames) + " mel frames");
  return loaded;
}

void StreamingNemotronModels::loadFiles(StreamingNemotronModels& into, const std::filesystem::path& folder,
                                        const coreml::MLModelConfiguration& configuration, const AppLogger& logger) {
  into.encoder = ModelLoader::open(folder / nemotronNames::encoderInt8File, configuration);
  into.decoder = ModelLoader::open(folder / nemotronNames::decoderFile, configuration);
  into.joint = ModelLoader::open(folder / nemotronNames::jointFile, configuration);
  if (nemotronFileExists(folder / nemotronNames::decoderJointFile)) {
    into.decoderJoint = ModelLoader::open(folder / nemotronNames::decoderJointFile, configuration);
    logger.info("Loaded fused decoder_joint (B1) \u2014 merged inner-loop path enabled");
  }
  into.tokenizer = std::make_shared<const Tokenizer>(folder / nemotronNames::tokenizer);
}

StreamingModelSource StreamingNemotronModels::source(std::optional<NemotronChunkSize> chunkSize) {
  return {[] { return MLModelConfigurationUtils::defaultModelsDirectory(); },
          chunkSize ? chunkSize->repo() : Repo(Repo::nemotronStreaming2240),
          {std::string(nemotronNames::encoderInt8File), std::string(nemotronNames::decoderFile),
           std::string(nemotronNames::jointFile), std::string(nemotronNames::tokenizer)},
          std::nullopt};
}

ASRError StreamingNemotronModels::zeroEncoderError() {
  return ASRError::encoderInstantiationFailed(
      "Nemotron int8 encoder returned all-zero output on a load-time probe \u2014 the ANE program did not "
      "instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). This is the iPadOS cold-start "
      "failure; re-download or update the encoder model.");
}

}  // namespace sonveil
