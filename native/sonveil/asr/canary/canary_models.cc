#include "sonveil/asr/canary/canary_models.h"

#include "sonveil/asr/canary/canary_model_names.h"
#include "sonveil/asr/common/model_folder.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

namespace fs = std::filesystem;
namespace CanaryNames = ModelNames::Canary;

std::string CanaryModels::encoderName(CanaryPrecision precision) {
  switch (precision) {
    case CanaryPrecision::int4: return std::string(CanaryNames::encoderInt4);
    case CanaryPrecision::fp16: return std::string(CanaryNames::encoder);
    case CanaryPrecision::int8: return std::string(CanaryNames::encoderInt8);
  }
  return std::string(CanaryNames::encoderInt4);
}

std::string CanaryModels::decoderName(CanaryPrecision precision) {
  switch (precision) {
    case CanaryPrecision::int4: return std::string(CanaryNames::decoderInt4);
    case CanaryPrecision::fp16: return std::string(CanaryNames::decoder);
    case CanaryPrecision::int8: return std::string(CanaryNames::decoderInt8);
  }
  return std::string(CanaryNames::decoderInt4);
}

coreml::MLComputeUnits CanaryModels::encoderComputeUnits(CanaryPrecision precision) {
  return precision == CanaryPrecision::int8 ? coreml::MLComputeUnits::cpuOnly
                                            : coreml::MLComputeUnits::cpuAndNeuralEngine;
}

fs::path CanaryModels::modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

fs::path CanaryModels::defaultDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory(Repo::canary1bV2);
}

fs::path CanaryModels::download(CanaryPrecision precision, bool force, ProgressHandler progressHandler,
                                const platform::CancellationToken& cancel) {
  const std::string raw(precision.rawValue());
  return model_folder::download("Canary", " (" + raw + ")", Repo::canary1bV2, raw, CanaryNames::requiredModels(precision),
                                force, std::move(progressHandler), cancel);
}

CanaryModels CanaryModels::load(const fs::path& directory, CanaryPrecision precision) {
  const auto units = ModelLoader::configuration(encoderComputeUnits(precision));
  CanaryModels models;
  models.preprocessor = model_folder::loadModel("Canary", std::string(CanaryNames::preprocessor), directory,
                                                ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly));
  models.encoder = model_folder::loadModel("Canary", encoderName(precision), directory, units);
  models.decoder = model_folder::loadModel("Canary", decoderName(precision), directory, units);
  models.projection = model_folder::loadModel("Canary", std::string(CanaryNames::projection), directory,
                                              ModelLoader::configuration(coreml::MLComputeUnits::cpuAndNeuralEngine));
  models.tokenizer = std::make_shared<const Tokenizer>(directory / CanaryNames::vocabularyFile);
  static const AppLogger logger("CanaryModels");
  logger.info("Loaded Canary (encoder/decoder: " + std::string(precision.rawValue()) + ")");
  return models;
}

bool CanaryModels::modelsExist(const fs::path& directory, CanaryPrecision precision) {
  return ModelCache::incompleteFiles(directory, CanaryNames::requiredModels(precision)).empty();
}

CanaryModels CanaryModels::downloadAndLoad(CanaryPrecision precision, ProgressHandler progressHandler,
                                           const platform::CancellationToken& cancel) {
  return load(download(precision, false, std::move(progressHandler), cancel), precision);
}

}  // namespace sonveil
