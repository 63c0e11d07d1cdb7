#include "sonveil/asr/sensevoice/sense_voice_models.h"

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
namespace SenseVoiceNames = ModelNames::SenseVoice;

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
  SenseVoiceModels models;
  models.preprocessor = model_folder::loadModel("SenseVoice", std::string(SenseVoiceNames::preprocessor), directory,
                                                ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly));
  models.encoder = model_folder::loadModel("SenseVoice", encoderName(precision), directory,
                                           ModelLoader::configuration(encoderComputeUnits(precision)));
  models.vocabulary = model_folder::loadVocabulary(directory);
  static const AppLogger logger("SenseVoiceModels");
  logger.info("Loaded SenseVoice (encoder: " + std::string(precision.rawValue()) +
              ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
  return models;
}

SenseVoiceModels SenseVoiceModels::downloadAndLoad(SenseVoiceEncoderPrecision precision,
                                                   ProgressHandler progressHandler,
                                                   const platform::CancellationToken& cancel) {
  const fs::path directory = defaultDirectory();
  return ModelHub::loadWithRecovery(
      Repo::senseVoiceSmall, MLModelConfigurationUtils::defaultModelsDirectory(), requiredFiles(precision),
      std::string(precision.rawValue()), DownloadConfig::defaultConfig(), std::move(progressHandler),
      [&] { return load(directory, precision); }, cancel);
}

fs::path SenseVoiceModels::download(SenseVoiceEncoderPrecision precision, bool force,
                                    ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  return model_folder::download("SenseVoice", "", Repo::senseVoiceSmall, std::string(precision.rawValue()),
                                requiredFiles(precision), force, std::move(progressHandler), cancel);
}

bool SenseVoiceModels::modelsExist(const fs::path& directory, SenseVoiceEncoderPrecision precision) {
  return ModelCache::incompleteFiles(directory, requiredFiles(precision)).empty();
}

}  // namespace sonveil
