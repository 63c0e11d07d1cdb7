#include "sonveil/asr/canary/canary_models.h"

#include "sonveil/asr/canary/canary_model_names.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;
namespace CanaryNames = ModelNames::Canary;

namespace {

const AppLogger& canaryModelsLogger() {
  static const AppLogger instance("CanaryModels");
  return instance;
}

}  // namespace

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
  return ModelLoader::ensureFolder(
      {.repo = Repo::canary1bV2,
       .root = MLModelConfigurationUtils::defaultModelsDirectory(),
       .variant = raw,
       .requiredFiles = CanaryNames::requiredModels(precision),
       .foundMessage = "Canary models already present at: ",
       .downloadMessage = "Downloading Canary models (" + raw + ") from HuggingFace...",
       .afterDownload = [](const fs::path&) { canaryModelsLogger().info("Successfully downloaded Canary models"); },
       .refetch = force},
      canaryModelsLogger(), progressHandler, cancel);
}

CanaryModels CanaryModels::load(const fs::path& directory, CanaryPrecision precision) {
  const auto units = ModelLoader::configuration(encoderComputeUnits(precision));
  const ModelLoader::FileErrors errors{.missing = [](const std::string& name) {
    return std::make_exception_ptr(ASRError::processingFailed("Canary model not found: " + name));
  }};
  CanaryModels models;
  models.preprocessor = ModelLoader::openCompiledOrPackage(directory, std::string(CanaryNames::preprocessor),
                                                           ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly),
                                                           errors);
  models.encoder = ModelLoader::openCompiledOrPackage(directory, encoderName(precision), units, errors);
  models.decoder = ModelLoader::openCompiledOrPackage(directory, decoderName(precision), units, errors);
  models.projection = ModelLoader::openCompiledOrPackage(
      directory, std::string(CanaryNames::projection),
      ModelLoader::configuration(coreml::MLComputeUnits::cpuAndNeuralEngine), errors);
  models.tokenizer = std::make_shared<const Tokenizer>(directory / CanaryNames::vocabularyFile);
  canaryModelsLogger().info("Loaded Canary (encoder/decoder: " + std::string(precision.rawValue()) + ")");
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
