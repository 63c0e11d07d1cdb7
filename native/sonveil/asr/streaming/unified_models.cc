#include "sonveil/asr/streaming/unified_models.h"

#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/asr/streaming/unified_model_names.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {

UnifiedModels UnifiedModels::load(const std::filesystem::path& folder, const std::string& encoderFile,
                                  const coreml::MLModelConfiguration& configuration, UnifiedEncoderPrecision precision,
                                  const AppLogger& logger) {
  namespace names = ModelNames::ParakeetUnified;
  UnifiedModels models;
  models.encoder = UnifiedEngineSupport::loadEncoder(
      folder / encoderFile, UnifiedEngineSupport::encoderConfiguration(configuration, precision), precision, logger);
  // Decoder and joint decision run on the CPU only.
  const coreml::MLModelConfiguration cpuOnly = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);
  models.decoder = ModelLoader::open(folder / names::decoderFile, cpuOnly);
  models.jointDecision = ModelLoader::open(folder / names::jointDecisionFile, cpuOnly);
  models.tokenizer = std::make_shared<const Tokenizer>(folder / names::vocab);
  models.vocabulary =
      std::make_shared<const ParakeetVocabulary>(models.tokenizer->vocabulary().begin(), models.tokenizer->vocabulary().end());
  return models;
}

}  // namespace sonveil
