#include "sonveil/asr/sensevoice/sense_voice_models.h"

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
namespace SenseVoiceNames = ModelNames::SenseVoice;

namespace {

const AppLogger& senseVoiceModelsLogger() {
  static const AppLogger instance("SenseVoiceModels");
  return instance;
}

}  // namespace

std::string SenseVoiceModels::encoderName(SenseVoiceEncoderPrecision precision) {
  switch (precision) {
    case SenseVoiceEncoderPrecision::fp16: return std::string(SenseVoiceNames::encoder);
    case SenseVoiceEncoderPrecision::int8: return std::string(SenseVoiceNames::encoderInt8);
    case SenseVoiceEncoderPrecision::fp32: return std::string(SenseVoiceNames::encoderFp32);
  }
  return std::string(SenseVoiceNames::encoder);
}

coreml::MLComputeUnits SenseVoiceModels::encoderComputeUnits(SenseVoiceEncoderPrecision precision) {
  return precision == SenseVoiceEncoderPrecision::fp32 ? coreml::MLComputeUnits::all
                                                       : coreml::MLComputeUnits::cpuAndNeuralEngine;
}

std::set<std::string> SenseVoiceModels::requiredFiles(SenseVoiceEncoderPrecision precision) {
  return {std::string(SenseVoiceNames::preprocessorFile), encoderName(precision) + ".mlmodelc",
          std::string(SenseVoiceNames::vocabularyFile)};
}

fs::path SenseVoiceModels::modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

fs::path SenseVoiceModels::defaultDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory(Repo::senseVoiceSmall);
}

SenseVoiceModels SenseVoiceModels::load(const fs::path& directory, SenseVoiceEncoderPrecision precision) {
  const ModelLoader::FileErrors errors{.missing = [](const std::string& name) {
    return std::make_exception_ptr(ASRError::processingFailed("SenseVoice model not found: " + name));
  }};
  SenseVoiceModels models;
  models.preprocessor = ModelLoader::openCompiledOrPackage(directory, std::string(SenseVoiceNames::preprocessor),
                                                           ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly),
                                                           errors);
  models.encoder = ModelLoader::openCompiledOrPackage(
      directory, encoderName(precision), ModelLoader::configuration(encoderComputeUnits(precision)), errors);
  models.vocabulary = readVocabJson(directory);
  senseVoiceModelsLogger().info("Loaded SenseVoice (encoder: " + std::string(precision.rawValue()) +
                                ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
  return models;
}

SenseVoiceModels SenseVoiceModels::downloadAndLoad(SenseVoiceEncoderPrecision precision,
                                                   ProgressHandler progressHandler,
                                                   const platform::CancellationToken& cancel) {
  const fs::path directory = defaultDirectory();
  return ModelLoader::loadWithRecovery(
      Repo::senseVoiceSmall, MLModelConfigurationUtils::defaultModelsDirectory(), requiredFiles(precision),
      std::string(precision.rawValue()), DownloadConfig::defaultConfig(), std::move(progressHandler),
      [&] { return load(directory, precision); }, cancel);
}

fs::path SenseVoiceModels::download(SenseVoiceEncoderPrecision precision, bool force,
                                    ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  return ModelLoader::ensureFolder(
      {.repo = Repo::senseVoiceSmall,
       .root = MLModelConfigurationUtils::defaultModelsDirectory(),
       .variant = std::string(precision.rawValue()),
       .requiredFiles = requiredFiles(precision),
       .foundMessage = "SenseVoice models already present at: ",
       .downloadMessage = "Downloading SenseVoice models from HuggingFace...",
       .afterDownload = [](const fs::path&) { senseVoiceModelsLogger().info("Successfully downloaded SenseVoice models"); },
       .refetch = force},
      senseVoiceModelsLogger(), progressHandler, cancel);
}

bool SenseVoiceModels::modelsExist(const fs::path& directory, SenseVoiceEncoderPrecision precision) {
  return ModelCache::incompleteFiles(directory, requiredFiles(precision)).empty();
}

}  // namespace sonveil
