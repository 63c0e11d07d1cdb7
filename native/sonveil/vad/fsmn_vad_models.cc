#include "sonveil/vad/fsmn_vad_models.h"

#include <system_error>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

const AppLogger& fsmnVadLogger() {
  static const AppLogger instance("FsmnVadModels");
  return instance;
}

std::filesystem::path modelsRoot() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

}  // namespace

std::filesystem::path FsmnVadModels::defaultFolder() {
  return modelsRoot() / Repo(Repo::fsmnVad).folderName();
}

std::filesystem::path FsmnVadModels::download(bool force, const ProgressHandler& progressHandler) {
  if (force) {
    std::error_code ignored;
    std::filesystem::remove_all(defaultFolder(), ignored);
  }
  // Presence counts, as in modelsExist.
  return ModelLoader::ensureFolder({.repo = Repo::fsmnVad,
                                    .root = modelsRoot(),
                                    .requiredFiles = {std::string(ModelNames::FsmnVad::preprocessorFile),
                                                      std::string(ModelNames::FsmnVad::scorerFile)},
                                    .foundMessage = "FSMN-VAD models already present at: ",
                                    .downloadMessage = "Downloading FSMN-VAD models from HuggingFace...",
                                    .presenceIsEnough = true},
                                   fsmnVadLogger(), progressHandler);
}

bool FsmnVadModels::modelsExist(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::exists(folder / std::string(ModelNames::FsmnVad::preprocessorFile), ec) &&
         std::filesystem::exists(folder / std::string(ModelNames::FsmnVad::scorerFile), ec);
}

std::shared_ptr<coreml::MLModel> FsmnVadModels::loadModel(
    const std::string& name, const std::filesystem::path& folder,
    const coreml::MLModelConfiguration& configuration) {
  auto model = ModelLoader::openCompiledOrPackage(folder, name, configuration);
  if (!model) throw ASRError::processingFailed("FSMN-VAD model not found: " + name);
  return model;
}

FsmnVadModels FsmnVadModels::load(const std::filesystem::path& folder) {
  auto preprocessor = loadModel(std::string(ModelNames::FsmnVad::preprocessor), folder,
                                ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly));
  auto scorer = loadModel(std::string(ModelNames::FsmnVad::scorer), folder,
                          ModelLoader::configuration(coreml::MLComputeUnits::cpuAndNeuralEngine));
  fsmnVadLogger().info("Loaded FSMN-VAD models");
  return FsmnVadModels(std::move(preprocessor), std::move(scorer));
}

FsmnVadModels FsmnVadModels::downloadAndLoad(const ProgressHandler& progressHandler) {
  return load(download(false, progressHandler));
}

}  // namespace sonveil
