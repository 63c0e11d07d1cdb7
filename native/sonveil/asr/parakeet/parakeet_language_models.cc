#include "sonveil/asr/parakeet/parakeet_language_models.h"

#include <system_error>
#include <vector>

#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace fs = std::filesystem;

std::string ParakeetLanguageModelDescriptor::encoderFileFor(bool useInt8Encoder) const {
  if (hasInt8Encoder && !useInt8Encoder && fp32EncoderFile) return *fp32EncoderFile;
  return encoderFile;
}

ParakeetLanguageModelSet ParakeetLanguageModelSet::load(const ParakeetLanguageModelDescriptor& model,
                                                        const fs::path& directory, bool useInt8Encoder,
                                                        std::optional<coreml::MLModelConfiguration> configuration,
                                                        const ProgressHandler& progressHandler,
                                                        const platform::CancellationToken& cancel) {
  const AppLogger logger(model.loggerCategory);
  const coreml::MLModelConfiguration c = configuration.value_or(defaultConfiguration());
  logger.info("Loading " + model.displayName + " models from: " + directory.string());
  const std::string encoderName = model.encoderFileFor(useInt8Encoder);
  std::vector<std::string> names{model.preprocessorFile, encoderName, model.decoderFile};
  if (model.jointFile) names.push_back(*model.jointFile);
  auto loaded = ModelLoader::loadModels(model.repo, names, ModelLoader::rootOf(directory), c.computeUnits,
                                        std::nullopt, DownloadConfig::defaultConfig(), progressHandler, cancel);
  auto take = [&](const std::string& name) -> std::shared_ptr<coreml::MLModel> {
    auto it = loaded.find(name);
    return it == loaded.end() ? nullptr : it->second;
  };
  ParakeetLanguageModelSet set;
  set.preprocessor = take(model.preprocessorFile);
  set.encoder = take(encoderName);
  set.decoder = take(model.decoderFile);
  if (!set.preprocessor || !set.encoder || !set.decoder) {
    throw AsrModelsError::loadingFailed("Failed to load " + model.displayName +
                                        " models (preprocessor, encoder, or decoder missing)");
  }
  if (model.jointFile) {
    set.joint = take(*model.jointFile);
    if (!set.joint) throw AsrModelsError::loadingFailed("Failed to load " + model.displayName + " joint model");
  }
  const std::string kind = model.hasInt8Encoder ? (useInt8Encoder ? "int8" : "fp32") : "default";
  logger.info("Loaded preprocessor, encoder (" + kind + "), decoder" + (set.joint ? ", and joint" : ""));
  set.vocabulary = loadVocabulary(model, directory);
  logger.info("Successfully loaded " + model.displayName + " models with " + std::to_string(set.vocabulary.size()) +
              " tokens");
  set.configuration = c;
  set.blankId = model.blankId;
  return set;
}

fs::path ParakeetLanguageModelSet::download(const ParakeetLanguageModelDescriptor& model,
                                            std::optional<fs::path> directory, bool useInt8Encoder,
                                            bool downloadBothEncoders, bool force,
                                            const ProgressHandler& progressHandler,
                                            const platform::CancellationToken& cancel) {
  const AppLogger logger(model.loggerCategory);
  const fs::path target = directory.value_or(defaultCacheDirectory(model));
  logger.info("Preparing " + model.displayName + " models at: " + target.string());
  if (force) {
    const fs::path folder = ModelLoader::rootOf(target) / model.repo.folderName();
    if (pathExists(folder)) fs::remove_all(folder);
  } else if (modelsExist(model, target)) {
    logger.info(model.displayName + " models already present at: " + target.string());
    return target;
  }
  const std::string encoderName = model.encoderFileFor(useInt8Encoder);
  std::vector<std::string> names{model.preprocessorFile, model.decoderFile, encoderName};
  if (model.hasInt8Encoder && downloadBothEncoders && model.fp32EncoderFile) {
    names.push_back(useInt8Encoder ? *model.fp32EncoderFile : model.encoderFile);
  }
  if (model.jointFile) names.push_back(*model.jointFile);
  ModelLoader::loadModels(model.repo, names, ModelLoader::rootOf(target), coreml::MLComputeUnits::cpuAndNeuralEngine,
                          std::nullopt, DownloadConfig::defaultConfig(), progressHandler, cancel);
  logger.info("Successfully downloaded " + model.displayName + " models");
  return target;
}

bool ParakeetLanguageModelSet::modelsExist(const ParakeetLanguageModelDescriptor& model, const fs::path& directory) {
  if (model.hasInt8Encoder && model.fp32EncoderFile) {
    if (!pathExists(directory / model.encoderFile) && !pathExists(directory / *model.fp32EncoderFile)) return false;
  } else if (!pathExists(directory / model.encoderFile)) {
    return false;
  }
  if (!pathExists(directory / model.preprocessorFile) || !pathExists(directory / model.decoderFile)) return false;
  if (model.jointFile && !pathExists(directory / *model.jointFile)) return false;
  return pathExists(directory / model.vocabularyFile);
}

fs::path ParakeetLanguageModelSet::defaultCacheDirectory(const ParakeetLanguageModelDescriptor& model) {
  return MLModelConfigurationUtils::defaultModelsDirectory(model.repo);
}

coreml::MLModelConfiguration ParakeetLanguageModelSet::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
}

ParakeetVocabulary ParakeetLanguageModelSet::loadVocabulary(const ParakeetLanguageModelDescriptor& model,
                                                            const fs::path& directory) {
  const fs::path path = directory / model.vocabularyFile;
  if (!pathExists(path)) throw AsrModelsError::modelNotFound("vocab.json", path);
  const std::string bytes = readWholeFile(path);
  std::optional<ParakeetVocabulary> vocabulary;
  try {
    vocabulary = parseVocabularyBytes(bytes);
  } catch (const std::exception&) {
    vocabulary.reset();
  }
  if (!vocabulary) {
    throw AsrModelsError::loadingFailed("Failed to parse vocab.json - expected array or dictionary format");
  }
  AppLogger(model.loggerCategory)
      .info("Loaded " + model.displayName + " vocabulary with " + std::to_string(vocabulary->size()) +
            " tokens from " + path.string());
  return std::move(*vocabulary);
}

}  // namespace sonveil
