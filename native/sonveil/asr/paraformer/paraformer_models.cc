#include "sonveil/asr/paraformer/paraformer_models.h"

#include "sonveil/asr/common/model_folder.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

namespace fs = std::filesystem;
namespace ParaformerNames = ModelNames::ParaformerZh;

std::string ParaformerModels::encoderName(ParaformerPrecision precision) {
  return std::string(precision == ParaformerPrecision::fp16 ? ParaformerNames::encoder : ParaformerNames::encoderInt8);
}

std::string ParaformerModels::decoderName(ParaformerPrecision precision) {
  return std::string(precision == ParaformerPrecision::fp16 ? ParaformerNames::decoder : ParaformerNames::decoderInt8);
}

std::set<std::string> ParaformerModels::requiredFiles(ParaformerPrecision precision) {
  return {std::string(ParaformerNames::preprocessorFile), encoderName(precision) + ".mlmodelc",
          std::string(ParaformerNames::cifAlphasFile), decoderName(precision) + ".mlmodelc",
          std::string(ParaformerNames::vocabularyFile)};
}

fs::path ParaformerModels::modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

fs::path ParaformerModels::defaultDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory(Repo::paraformerLargeZh);
}

ParaformerModels ParaformerModels::load(const fs::path& directory, ParaformerPrecision precision) {
  const auto cpu = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);
  const auto neural = ModelLoader::configuration(coreml::MLComputeUnits::cpuAndNeuralEngine);
  ParaformerModels models;
  models.preprocessor = model_folder::loadModel("Paraformer", std::string(ParaformerNames::preprocessor), directory, cpu);
  models.encoder = model_folder::loadModel("Paraformer", encoderName(precision), directory, neural);
  models.cifAlphas = model_folder::loadModel("Paraformer", std::string(ParaformerNames::cifAlphas), directory, neural);
  models.decoder = model_folder::loadModel("Paraformer", decoderName(precision), directory, neural);
  models.vocabulary = model_folder::loadVocabulary(directory);
  static const AppLogger logger("ParaformerModels");
  logger.info("Loaded Paraformer (encoder/decoder: " + std::string(precision.rawValue()) +
              ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
  return models;
}

ParaformerModels ParaformerModels::downloadAndLoad(ParaformerPrecision precision, ProgressHandler progressHandler,
                                                   const platform::CancellationToken& cancel) {
  const fs::path directory = defaultDirectory();
  return ModelHub::loadWithRecovery(
      Repo::paraformerLargeZh, MLModelConfigurationUtils::defaultModelsDirectory(), requiredFiles(precision),
      std::nullopt, DownloadConfig::defaultConfig(), std::move(progressHandler),
      [&] { return load(directory, precision); }, cancel);
}

fs::path ParaformerModels::download(ParaformerPrecision precision, bool force, ProgressHandler progressHandler,
                                    const platform::CancellationToken& cancel) {
  return model_folder::download("Paraformer", "", Repo::paraformerLargeZh, std::nullopt, requiredFiles(precision),
                                force, std::move(progressHandler), cancel);
}

bool ParaformerModels::modelsExist(const fs::path& directory, ParaformerPrecision precision) {
  return ModelCache::incompleteFiles(directory, requiredFiles(precision)).empty();
}

}  // namespace sonveil
