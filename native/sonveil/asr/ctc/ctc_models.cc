#include "sonveil/asr/ctc/ctc_models.h"

#include <nlohmann/json.hpp>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

const AppLogger& ctcModelsLogger() {
  static const AppLogger instance("CtcModels");
  return instance;
}

const std::string kMelFile(ModelNames::CTC::melSpectrogramPath);
const std::string kEncoderFile(ModelNames::CTC::audioEncoderPath);
const std::string kVocabularyFile(ModelNames::CTC::vocabularyPath);

CtcModels::ModelPtr loadWithCompileFallback(const fs::path& path, const coreml::MLModelConfiguration& configuration,
                                            const std::string& name) {
  try {
    auto model = ModelLoader::open(path, configuration);
    ctcModelsLogger().info("Loaded " + name + " directly from: " + path.string());
    return model;
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception&) {
    ctcModelsLogger().info("Direct load failed, attempting compilation...");
  }
  // The compiled copy is needed only while the model loads.
  return ModelLoader::openPackage(path, configuration);
}

}  // namespace

std::string_view CtcModelVariant::displayName() const noexcept {
  return *this == ctc110m ? "Parakeet CTC 110M (hybrid)" : "Parakeet CTC 0.6B (pure)";
}

Repo CtcModelVariant::repo() const noexcept { return *this == ctc110m ? Repo::parakeetCtc110m : Repo::parakeetCtc06b; }

fs::path CtcModels::defaultCacheDirectory(CtcModelVariant variant) {
  return MLModelConfigurationUtils::defaultModelsDirectory(variant.repo());
}

coreml::MLModelConfiguration CtcModels::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
}

bool CtcModels::modelsExist(const fs::path& directory) {
  for (const auto& name : ModelNames::CTC::requiredModels()) {
    if (!pathExists(directory / name)) return false;
  }
  return pathExists(directory / kVocabularyFile);
}

fs::path CtcModels::download(std::optional<fs::path> directory, CtcModelVariant variant, bool force,
                             const platform::CancellationToken& cancel) {
  const fs::path target = directory.value_or(defaultCacheDirectory(variant));
  const std::string display(variant.displayName());
  ctcModelsLogger().info("Preparing CTC models (" + display + ") at: " + target.string());
  const fs::path parent = ModelLoader::rootOf(target);
  if (force) {
    // Only the folder the hub fills goes: a caller's own folder of another name stays.
    const fs::path repositoryFolder = parent / variant.repo().folderName();
    if (pathExists(repositoryFolder)) fs::remove_all(repositoryFolder);
  } else if (modelsExist(target)) {
    ctcModelsLogger().info("CTC models already present at: " + target.string());
    return target;
  }
  const auto units = defaultConfiguration().computeUnits;
  for (const std::string& name : {kMelFile, kEncoderFile}) {
    ModelLoader::loadOne(variant.repo(), name, parent, units, std::nullopt, nullptr, cancel);
  }
  ctcModelsLogger().info("Successfully downloaded CTC models (" + display + ")");
  return target;
}

CtcModels CtcModels::downloadAndLoad(std::optional<fs::path> directory, CtcModelVariant variant,
                                     const platform::CancellationToken& cancel) {
  const fs::path folder = download(std::move(directory), variant, false, cancel);
  return load(folder, variant, cancel);
}

CtcModels CtcModels::load(const fs::path& directory, CtcModelVariant variant, const platform::CancellationToken& cancel) {
  const std::string display(variant.displayName());
  ctcModelsLogger().info("Loading CTC models (" + display + ") from: " + directory.string());
  CtcModels set;
  set.configuration = defaultConfiguration();
  set.variant = variant;
  auto models = ModelLoader::loadModels(variant.repo(), {kMelFile, kEncoderFile}, ModelLoader::rootOf(directory),
                                        set.configuration.computeUnits, std::nullopt, DownloadConfig::defaultConfig(),
                                        nullptr, cancel);
  auto mel = models.find(kMelFile);
  auto encoder = models.find(kEncoderFile);
  if (mel == models.end() || encoder == models.end() || !mel->second || !encoder->second) {
    throw AsrModelsError::loadingFailed("Failed to load CTC MelSpectrogram or AudioEncoder models");
  }
  set.melSpectrogram = mel->second;
  set.encoder = encoder->second;
  set.vocabulary = loadVocabulary(directory);
  ctcModelsLogger().info("Successfully loaded CTC models (" + display + ") and vocabulary");
  return set;
}

CtcModels CtcModels::loadDirect(const fs::path& directory, CtcModelVariant variant) {
  ctcModelsLogger().info("Loading CTC models directly from: " + directory.string());
  CtcModels set;
  set.configuration = defaultConfiguration();
  set.variant = variant;
  const std::pair<std::string, ModelPtr*> parts[] = {
      {std::string(ModelNames::CTC::melSpectrogram), &set.melSpectrogram},
      {std::string(ModelNames::CTC::audioEncoder), &set.encoder},
  };
  for (const auto& [name, slot] : parts) {
    const fs::path path = directory / (name + ".mlmodelc");
    if (!pathExists(path)) throw AsrModelsError::modelNotFound(name, path);
    *slot = loadWithCompileFallback(path, set.configuration, name);
  }
  ctcModelsLogger().info("CTC models loaded with computeUnits: " + coreml::unitsLabelWithRawValue(set.configuration.computeUnits));
  set.vocabulary = loadVocabulary(directory);
  ctcModelsLogger().info("Successfully loaded CTC models directly (" + std::to_string(set.vocabulary.size()) +
                " vocab tokens)");
  return set;
}

CtcVocabulary CtcModels::loadVocabulary(const fs::path& directory) {
  const fs::path location = directory / kVocabularyFile;
  if (!pathExists(location)) throw AsrModelsError::modelNotFound(kVocabularyFile, location);
  const nlohmann::json value = nlohmann::json::parse(readWholeFile(location));
  if (!value.is_array() && !value.is_object()) {
    throw nlohmann::json::parse_error::create(101, 0, "top-level value must be an array or an object", nullptr);
  }
  CtcVocabulary vocabulary;
  // Only an object whose values are all texts is a vocabulary; any other shape reads as empty.
  if (value.is_object()) {
    if (auto parsed = vocabularyFromJson(value)) vocabulary.insert(parsed->begin(), parsed->end());
  }
  ctcModelsLogger().info("Loaded CTC vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " +
                location.string());
  return vocabulary;
}

}  // namespace sonveil
