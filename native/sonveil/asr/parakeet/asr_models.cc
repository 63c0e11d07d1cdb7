#include "sonveil/asr/parakeet/asr_models.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/file_downloader.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

const AppLogger& logger() {
  static const AppLogger instance("AsrModels");
  return instance;
}

coreml::MLModelConfiguration configurationWith(coreml::MLComputeUnits units, bool lowPrecision) {
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = units;
  configuration.allowLowPrecisionAccumulationOnGPU = lowPrecision;
  return configuration;
}

}  // namespace

std::string computeUnitsName(coreml::MLComputeUnits units) { return coreml::unitsLabelWithRawValue(units); }

const std::set<std::string>& AsrModels::requiredModelNames() {
  static const std::set<std::string> value = ModelNames::ASR::requiredModels();
  return value;
}

fs::path AsrModels::defaultCacheDirectory(AsrModelVersion version) {
  return MLModelConfigurationUtils::defaultModelsDirectory(version.repo());
}

fs::path AsrModels::repoPath(const fs::path& directory, AsrModelVersion version) {
  return ModelLoader::rootOf(directory) / version.repo().folderName();
}

bool AsrModels::modelsExist(const fs::path& directory, AsrModelVersion version, ParakeetEncoderPrecision precision) {
  const fs::path folder = repoPath(directory, version);
  for (const auto& name : version.requiredModels(precision)) {
    if (!pathExists(folder / name)) return false;
  }
  return pathExists(folder / version.vocabularyFile());
}

bool AsrModels::modelsExist(const fs::path& directory) {
  std::string path = directory.string();
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  AsrModelVersion chosen = AsrModelVersion::v3;
  for (AsrModelVersion version : {AsrModelVersion::tdtCtc110m, AsrModelVersion::v2, AsrModelVersion::v3,
                                  AsrModelVersion::brisk, AsrModelVersion::summit, AsrModelVersion::tessel2,
                                  AsrModelVersion::tdtJa}) {
    if (path.find(version.pathMarker()) != std::string::npos) {
      chosen = version;
      break;
    }
  }
  return modelsExist(directory, chosen, ParakeetEncoderPrecision::int8);
}

std::vector<AsrModels::ModelSpec> AsrModels::createModelSpecs(
    const coreml::MLModelConfiguration& configuration, AsrModelVersion version, ParakeetEncoderPrecision precision,
    std::optional<coreml::MLComputeUnits> encoderComputeUnits) {
  if (version.hasFusedEncoder()) return {{version.preprocessorFile(), configuration.computeUnits}};
  return {{version.preprocessorFile(), coreml::MLComputeUnits::cpuOnly},
          {*version.encoderFile(precision), encoderComputeUnits.value_or(configuration.computeUnits)}};
}

AsrModels AsrModels::load(const fs::path& directory, std::optional<coreml::MLModelConfiguration> configuration,
                          AsrModelVersion version, ParakeetEncoderPrecision precision,
                          std::optional<coreml::MLComputeUnits> encoderComputeUnits, ProgressHandler progressHandler,
                          const platform::CancellationToken& cancel) {
  const coreml::MLModelConfiguration c = configuration.value_or(defaultConfiguration());
  checkPlatformSupport(version);
  logger().info("Loading ASR models from: " + directory.string());
  const fs::path parent = repoPath(directory, version).parent_path();
  const Repo repo = version.repo();
  const auto variant = version.hubVariant(precision);

  AsrModels set;
  set.version = version;
  set.configuration = c;
  const auto encoderName = version.encoderFile(precision);
  for (const auto& spec : createModelSpecs(c, version, precision, encoderComputeUnits)) {
    auto model =
        ModelLoader::loadOne(repo, spec.fileName, parent, spec.computeUnits, variant, progressHandler, cancel);
    if (!model) continue;
    if (spec.fileName == version.preprocessorFile()) {
      set.preprocessor = model;
    } else if (encoderName && spec.fileName == *encoderName) {
      set.encoder = model;
    }
    logger().info("Loaded " + spec.fileName + " with compute units: " + computeUnitsName(spec.computeUnits));
  }
  if (!set.preprocessor) throw AsrModelsError::loadingFailed("Failed to load preprocessor model");
  if (!version.hasFusedEncoder() && !set.encoder) {
    throw AsrModelsError::loadingFailed("Failed to load encoder model (required for split frontend)");
  }

  set.decoder =
      ModelLoader::loadOne(repo, version.decoderFile(), parent, c.computeUnits, variant, progressHandler, cancel);
  if (!set.decoder) throw AsrModelsError::loadingFailed("Failed to load decoder model");

  const std::string jointName = version.jointFile();
  set.joint = ModelLoader::loadOne(repo, jointName, parent, c.computeUnits, variant, progressHandler, cancel);
  if (!set.joint) {
    throw AsrModelsError::loadingFailed(
        "Failed to load joint model " + jointName +
        (version.isV3Family() ? " (required for v3; delete the models directory to force a fresh download)" : ""));
  }
  logger().info("Loaded " + jointName);

  if (version == AsrModelVersion::tdtCtc110m) {
    const std::string headName(ModelNames::ASR::ctcHeadFile);
    const fs::path localHead = repoPath(directory, version) / headName;
    if (pathExists(localHead)) {
      try {
        set.ctcHead = ModelLoader::open(localHead, ModelLoader::configuration(c.computeUnits));
        logger().info("[Beta] Loaded CTC head model from local directory");
      } catch (const std::exception&) {
        logger().warning("CTC head model found but failed to load: " + localHead.string());
      }
    }
    if (!set.ctcHead) {
      try {
        set.ctcHead = ModelLoader::loadOne(Repo::parakeetCtc110m, headName, parent, c.computeUnits, std::nullopt,
                                           progressHandler, cancel);
        if (set.ctcHead) logger().info("[Beta] Loaded CTC head model from HF repo");
      } catch (const platform::CancellationError&) {
        throw;
      } catch (const std::exception& e) {
        logger().warning("CTC head model not available: " + platform::describe(e));
      }
    }
  }

  set.vocabulary = parseVocabulary(repoPath(directory, version) / version.vocabularyFile());
  logger().info("Successfully loaded all ASR models with optimized compute units");
  return set;
}

AsrModels AsrModels::loadFromCache(std::optional<coreml::MLModelConfiguration> configuration, AsrModelVersion version,
                                   std::optional<coreml::MLComputeUnits> encoderComputeUnits,
                                   ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  return load(defaultCacheDirectory(version), std::move(configuration), version, ParakeetEncoderPrecision::int8,
              encoderComputeUnits, std::move(progressHandler), cancel);
}

AsrModels AsrModels::loadWithAutoRecovery(std::optional<fs::path> directory,
                                          std::optional<coreml::MLModelConfiguration> configuration,
                                          std::optional<coreml::MLComputeUnits> encoderComputeUnits,
                                          ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  const fs::path folder = directory.value_or(MLModelConfigurationUtils::defaultModelsDirectory(Repo::parakeetV3));
  return load(folder, std::move(configuration), AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
              encoderComputeUnits, std::move(progressHandler), cancel);
}

AsrModels AsrModels::downloadAndLoad(std::optional<fs::path> directory,
                                     std::optional<coreml::MLModelConfiguration> configuration,
                                     AsrModelVersion version, ParakeetEncoderPrecision precision,
                                     std::optional<coreml::MLComputeUnits> encoderComputeUnits,
                                     ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  const fs::path folder = download(std::move(directory), false, version, precision, progressHandler, cancel);
  return load(folder, std::move(configuration), version, precision, encoderComputeUnits,
              std::move(progressHandler), cancel);
}

AsrModels AsrModels::loadLocal(const fs::path& directory, AsrModelVersion version,
                               std::optional<coreml::MLModelConfiguration> configuration,
                               ParakeetEncoderPrecision precision,
                               std::optional<coreml::MLComputeUnits> encoderComputeUnits) {
  const coreml::MLModelConfiguration c = configuration.value_or(defaultConfiguration());
  checkPlatformSupport(version);
  AsrModels set;
  set.version = version;
  set.configuration = c;
  set.vocabulary = parseVocabulary(directory / version.vocabularyFile());
  for (int64_t id = 0; id < version.blankId(); ++id) {
    if (!set.vocabulary.count(id)) {
      throw AsrModelsError::loadingFailed("Local vocabulary must contain every token before the blank ID");
    }
  }
  auto component = [&](const std::string& name, coreml::MLComputeUnits units) {
    const fs::path path = directory / name;
    if (!pathExists(path)) throw AsrModelsError::modelNotFound(name, path);
    return ModelLoader::open(path, configurationWith(units, c.allowLowPrecisionAccumulationOnGPU));
  };
  if (!version.hasFusedEncoder()) {
    set.encoder = component(*version.encoderFile(precision), encoderComputeUnits.value_or(c.computeUnits));
  }
  const std::string headName(ModelNames::ASR::ctcHeadFile);
  if (pathExists(directory / headName)) set.ctcHead = component(headName, c.computeUnits);
  set.preprocessor = component(version.preprocessorFile(),
                               version.hasFusedEncoder() ? c.computeUnits : coreml::MLComputeUnits::cpuOnly);
  set.decoder = component(version.decoderFile(), c.computeUnits);
  set.joint = component(version.jointFile(), c.computeUnits);
  return set;
}

fs::path AsrModels::download(std::optional<fs::path> directory, bool force, AsrModelVersion version,
                             ParakeetEncoderPrecision precision, ProgressHandler progressHandler,
                             const platform::CancellationToken& cancel) {
  checkPlatformSupport(version);
  const fs::path target = directory.value_or(defaultCacheDirectory(version));
  logger().info("Downloading ASR models to: " + target.string());
  const auto variant = version.hubVariant(precision);
  const fs::path folder = repoPath(target, version);
  if (force) {
    // Only the folder the hub fills goes: a caller's own folder of another name stays.
    if (pathExists(folder)) fs::remove_all(folder);
  } else if (modelsExist(target, version, precision)) {
    logger().info("ASR models already present at: " + target.string());
    return target;
  }

  const auto units = defaultConfiguration().computeUnits;
  std::vector<ModelSpec> specs;
  if (version.hasFusedEncoder()) {
    specs = {{version.preprocessorFile(), units}, {version.decoderFile(), units}, {version.jointFile(), units}};
  } else {
    specs = {{version.preprocessorFile(), coreml::MLComputeUnits::cpuOnly},
             {*version.encoderFile(precision), units},
             {version.decoderFile(), units},
             {version.jointFile(), units}};
  }
  for (const auto& spec : specs) {
    ModelLoader::loadOne(version.repo(), spec.fileName, folder.parent_path(), spec.computeUnits, variant,
                         progressHandler, cancel);
  }

  // The vocabulary normally comes with the repository; fetch it on its own when it did not.
  const std::string vocabularyName = version.vocabularyFile();
  const fs::path vocabularyPath = folder / vocabularyName;
  if (!pathExists(vocabularyPath)) {
    logger().info("Vocabulary " + vocabularyName + " missing after model download; fetching directly");
    const std::string url = ModelRegistry::resolveModel(version.repo().remotePath(), vocabularyName, "main");
    if (ModelHub::offlineMode()) throw DownloadError::networkDisabled("fetchFile(" + vocabularyName + ")");
    const std::string bytes = FileDownloader::fetchData(url, vocabularyName, 4, 1.0, nullptr, cancel);
    fs::create_directories(vocabularyPath.parent_path());
    ModelCache::writeAtomically(vocabularyPath, bytes);
    logger().info("Downloaded vocabulary " + vocabularyName + " (" + std::to_string(bytes.size() / 1024) + " KB)");
  }
  logger().info("Successfully downloaded ASR models");
  return target;
}

bool AsrModels::isModelValid(AsrModelVersion version, ParakeetEncoderPrecision precision) {
  const fs::path folder = defaultCacheDirectory(version);
  if (!modelsExist(folder, version, precision)) {
    logger().info("Model validation failed: model files not found");
    return false;
  }
  const auto cpu = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);
  std::vector<std::pair<std::string, std::string>> probes{{"Preprocessor", version.preprocessorFile()}};
  if (auto encoder = version.encoderFile(precision)) probes.emplace_back("Encoder", *encoder);
  probes.emplace_back("Decoder", version.decoderFile());
  probes.emplace_back("Joint", version.jointFile());
  for (const auto& [label, file] : probes) {
    try {
      ModelLoader::open(folder / file, cpu);
    } catch (const std::exception& e) {
      logger().error("Model validation failed: " + label + " - " + platform::describe(e));
      return false;
    }
  }
  return true;
}

coreml::MLModelConfiguration AsrModels::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
}

coreml::MLModelConfiguration AsrModels::optimizedConfiguration(bool enableFP16) {
  const bool ci = std::getenv("CI") != nullptr;
  return configurationWith(ci ? coreml::MLComputeUnits::cpuOnly : coreml::MLComputeUnits::cpuAndNeuralEngine,
                           enableFP16);
}

coreml::MLPredictionOptions AsrModels::optimizedPredictionOptions() { return {}; }

ParakeetVocabulary AsrModels::parseVocabulary(const fs::path& location) {
  if (!pathExists(location)) {
    logger().warning("Vocabulary file not found at " + location.string() +
                     ". Please ensure the vocab file is downloaded with the models.");
    throw AsrModelsError::modelNotFound(location.filename().string(), location);
  }
  std::optional<ParakeetVocabulary> vocabulary;
  try {
    vocabulary = parseVocabularyBytes(readWholeFile(location));
  } catch (const std::exception& e) {
    logger().error("Failed to load or parse vocabulary file at " + location.string() + ": " + platform::describe(e));
    throw AsrModelsError::loadingFailed("Vocabulary parsing failed");
  }
  if (!vocabulary) throw AsrModelsError::loadingFailed("Vocabulary file has unexpected format");
  logger().info("Loaded vocabulary with " + std::to_string(vocabulary->size()) + " tokens from " + location.string());
  return std::move(*vocabulary);
}

}  // namespace sonveil
