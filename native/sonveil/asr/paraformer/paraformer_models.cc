#include "sonveil/asr/paraformer/paraformer_models.h"

#include "sonveil/asr/ctc/vocab_json.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;
namespace ParaformerNames = ModelNames::ParaformerZh;

namespace {

const AppLogger& paraformerModelsLogger() {
  static const AppLogger instance("ParaformerModels");
  return instance;
}

}  // namespace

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
  const ModelLoader::FileErrors errors{.missing = [](const std::string& name) {
    return std::make_exception_ptr(ASRError::processingFailed("Paraformer model not found: " + name));
  }};
  ParaformerModels models;
  models.preprocessor =
      ModelLoader::openCompiledOrPackage(directory, std::string(ParaformerNames::preprocessor), cpu, errors);
  models.encoder = ModelLoader::openCompiledOrPackage(directory, encoderName(precision), neural, errors);
  models.cifAlphas = ModelLoader::openCompiledOrPackage(directory, std::string(ParaformerNames::cifAlphas), neural, errors);
  models.decoder = ModelLoader::openCompiledOrPackage(directory, decoderName(precision), neural, errors);
  models.vocabulary = readVocabJson(directory);
  paraformerModelsLogger().info("Loaded Paraformer (encoder/decoder: " + std::string(precision.rawValue()) +
                                ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
  return models;
}

ParaformerModels ParaformerModels::downloadAndLoad(ParaformerPrecision precision, ProgressHandler progressHandler,
                                                   const platform::CancellationToken& cancel) {
  const fs::path directory = defaultDirectory();
  return ModelLoader::loadWithRecovery(
      Repo::paraformerLargeZh, MLModelConfigurationUtils::defaultModelsDirectory(), requiredFiles(precision),
      std::nullopt, DownloadConfig::defaultConfig(), std::move(progressHandler),
      [&] { return load(directory, precision); }, cancel);
}

fs::path ParaformerModels::download(ParaformerPrecision precision, bool force, ProgressHandler progressHandler,
                                    const platform::CancellationToken& cancel) {
  return ModelLoader::ensureFolder(
      {.repo = Repo::paraformerLargeZh,
       .root = MLModelConfigurationUtils::defaultModelsDirectory(),
       .requiredFiles = requiredFiles(precision),
       .foundMessage = "Paraformer models already present at: ",
       .downloadMessage = "Downloading Paraformer models from HuggingFace...",
       .afterDownload = [](const fs::path&) { paraformerModelsLogger().info("Successfully downloaded Paraformer models"); },
       .refetch = force},
      paraformerModelsLogger(), progressHandler, cancel);
}

bool ParaformerModels::modelsExist(const fs::path& directory, ParaformerPrecision precision) {
  return ModelCache::incompleteFiles(directory, requiredFiles(precision)).empty();
}

}  // namespace sonveil
