#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"

namespace sonveil {

// The four compiled models and the PLDA psi vector of whole-recording diarization.
struct OfflineDiarizerModels {
  std::shared_ptr<coreml::MLModel> segmentationModel;
  std::shared_ptr<coreml::MLModel> fbankModel;  // always loaded for the CPU only
  std::shared_ptr<coreml::MLModel> embeddingModel;
  std::shared_ptr<coreml::MLModel> pldaRhoModel;
  std::vector<double> pldaPsi;
  double compilationDuration = 0;  // seconds of the whole load

  // Makes the named compiled models of the offline repository present under `directory`
  // and loads them with `units`; returns file name → model. The registry's loader
  // (downloads, verification, one purge-and-retry) is plugged in here.
  using ModelLoader = std::function<std::map<std::string, std::shared_ptr<coreml::MLModel>>(
      const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
      coreml::MLComputeUnits units)>;

  // `from` is the models root (absent: defaultModelsDirectory()); only the compute units of
  // `configuration` are used. Throws the loader's errors unchanged, the PLDA file's read and
  // parse errors, and OfflineDiarizationError.
  static OfflineDiarizerModels load(const std::optional<std::filesystem::path>& from,
                                    const std::optional<coreml::MLModelConfiguration>& configuration,
                                    const ModelLoader& loader);

  // <Application Support>/Sonveil/Models.
  static std::filesystem::path defaultModelsDirectory();

  // Loads compiled models straight from root/<offline repository folder>/ without the
  // registry: for a models folder laid out by hand (and for tests).
  static ModelLoader localFolderLoader();

  // Reads "plda-parameters.json" from the first candidate location under `root`.
  static std::vector<double> loadPLDAPsi(const std::filesystem::path& root);

  // ".cpuOnly", ".cpuAndGPU", ".all", ".cpuAndNeuralEngine", else ".unknown".
  static std::string computeUnitsName(int rawValue);
};

}  // namespace sonveil
