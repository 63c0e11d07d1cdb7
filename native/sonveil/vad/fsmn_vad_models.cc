#include "sonveil/vad/fsmn_vad_models.h"

#include <system_error>

#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_hub.h"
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
  const std::filesystem::path folder = defaultFolder();
  if (force) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  } else if (modelsExist(folder)) {
    fsmnVadLogger().info("FSMN-VAD models already present at: " + folder.string());
    return folder;
  }
  fsmnVadLogger().info("Downloading FSMN-VAD models from HuggingFace...");
  ModelHub::download(Repo::fsmnVad, modelsRoot(), std::nullopt, {}, DownloadConfig::defaultConfig(),
                     progressHandler);
  return folder;
}

bool FsmnVadModels::modelsExist(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::exists(folder / std::string(ModelNames::FsmnVad::preprocessorFile), ec) &&
         std::filesystem::exists(folder / std::string(ModelNames::FsmnVad::scorerFile), ec);
}

std::shared_ptr<coreml::MLModel> FsmnVadModels::loadModel(
    const std::string& name, const std::filesystem::path& folder,
    const coreml::MLModelConfiguration& configuration) {
  std::error_code ec;
  const std::filesystem::path compiled = folder / (name + ".mlmodelc");
  if (std::filesystem::exists(compiled, ec)) return coreml::MLModel::load(compiled, configuration);
  const std::filesystem::path package = folder / (name + ".mlpackage");
  if (std::filesystem::exists(package, ec)) {
    return coreml::MLModel::loadPackage(package, configuration);
  }
  throw ASRError::processingFailed("FSMN-VAD model not found: " + name);
}

FsmnVadModels FsmnVadModels::load(const std::filesystem::path& folder) {
  coreml::MLModelConfiguration cpu;
  cpu.computeUnits = coreml::MLComputeUnits::cpuOnly;
  auto preprocessor =
      loadModel(std::string(ModelNames::FsmnVad::preprocessor), folder, cpu);
  coreml::MLModelConfiguration neural;
  neural.computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine;
  auto scorer = loadModel(std::string(ModelNames::FsmnVad::scorer), folder, neural);
  fsmnVadLogger().info("Loaded FSMN-VAD models");
  return FsmnVadModels(std::move(preprocessor), std::move(scorer));
}

FsmnVadModels FsmnVadModels::downloadAndLoad(const ProgressHandler& progressHandler) {
  return load(download(false, progressHandler));
}

}  // namespace sonveil
