#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/parakeet/asr_model_version.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/model_names_recognition.h"

namespace sonveil {

// One loaded Parakeet model set. Loading goes through the model hub, which downloads what is
// missing and recovers a broken cache by one purge and re-download; loadLocal reads a folder
// as it is. Every operation is a blocking call (callers run it on their own thread).
struct AsrModels {
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  // A compiled model to load with given compute units.
  struct ModelSpec {
    std::string fileName;
    coreml::MLComputeUnits computeUnits;
    bool operator==(const ModelSpec&) const = default;
  };

  ModelPtr encoder;  // null for the fused version
  ModelPtr preprocessor;
  ModelPtr decoder;
  ModelPtr joint;
  ModelPtr ctcHead;  // null unless one was found
  coreml::MLModelConfiguration configuration;
  ParakeetVocabulary vocabulary;
  AsrModelVersion version = AsrModelVersion::v3;

  bool usesSplitFrontend() const { return !version.hasFusedEncoder(); }
  // The v2 required set.
  static const std::set<std::string>& requiredModelNames();

  // <models directory>/<the version's repository folder>.
  static std::filesystem::path defaultCacheDirectory(AsrModelVersion version);
  // The folder named after the version's repository beside `directory`.
  static std::filesystem::path repoPath(const std::filesystem::path& directory, AsrModelVersion version);

  // Required models and vocabulary present in the version's folder beside `directory`.
  static bool modelsExist(const std::filesystem::path& directory, AsrModelVersion version,
                          ParakeetEncoderPrecision precision);
  // The same with the version inferred from markers in the path (v3 when none matches), int8.
  static bool modelsExist(const std::filesystem::path& directory);

  // Front-end specs: the preprocessor (CPU only for split versions), then the encoder.
  static std::vector<ModelSpec> createModelSpecs(const coreml::MLModelConfiguration& configuration,
                                                 AsrModelVersion version, ParakeetEncoderPrecision precision,
                                                 std::optional<coreml::MLComputeUnits> encoderComputeUnits);

  static AsrModels load(const std::filesystem::path& directory,
                        std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                        AsrModelVersion version = AsrModelVersion::v3,
                        ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                        std::optional<coreml::MLComputeUnits> encoderComputeUnits = std::nullopt,
                        ProgressHandler progressHandler = nullptr,
                        const platform::CancellationToken& cancel = platform::CancellationToken());
  static AsrModels loadFromCache(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                 AsrModelVersion version = AsrModelVersion::v3,
                                 std::optional<coreml::MLComputeUnits> encoderComputeUnits = std::nullopt,
                                 ProgressHandler progressHandler = nullptr,
                                 const platform::CancellationToken& cancel = platform::CancellationToken());
  static AsrModels loadWithAutoRecovery(std::optional<std::filesystem::path> directory = std::nullopt,
                                        std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                        std::optional<coreml::MLComputeUnits> encoderComputeUnits = std::nullopt,
                                        ProgressHandler progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());
  static AsrModels downloadAndLoad(std::optional<std::filesystem::path> directory = std::nullopt,
                                   std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                   AsrModelVersion version = AsrModelVersion::v3,
                                   ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                                   std::optional<coreml::MLComputeUnits> encoderComputeUnits = std::nullopt,
                                   ProgressHandler progressHandler = nullptr,
                                   const platform::CancellationToken& cancel = platform::CancellationToken());
  // Reads a folder that directly holds the version's files; never touches the network.
  static AsrModels loadLocal(const std::filesystem::path& directory, AsrModelVersion version = AsrModelVersion::v3,
                             std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                             ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                             std::optional<coreml::MLComputeUnits> encoderComputeUnits = std::nullopt);

  // Fills the version's folder from its hub repository and returns the target. A forced
  // download first removes the folder the hub fills (the version's folder beside the target),
  // never a target folder of another name.
  static std::filesystem::path download(std::optional<std::filesystem::path> directory = std::nullopt,
                                        bool force = false, AsrModelVersion version = AsrModelVersion::v3,
                                        ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                                        ProgressHandler progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());

  // Whether the cached files of the version exist and every model loads on the CPU.
  static bool isModelValid(AsrModelVersion version = AsrModelVersion::v3,
                           ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8);

  static coreml::MLModelConfiguration defaultConfiguration();
  // CPU only when the environment has a variable named CI (any value), else CPU and Neural Engine.
  static coreml::MLModelConfiguration optimizedConfiguration(bool enableFP16 = true);
  static coreml::MLPredictionOptions optimizedPredictionOptions();

  // Reads a vocabulary file; AsrModelsError on a missing, unparsable or odd-shaped file.
  static ParakeetVocabulary parseVocabulary(const std::filesystem::path& location);
};

// "cpuOnly", "cpuAndGPU", "all", "cpuAndNeuralEngine", else "unknown(<raw>)".
std::string computeUnitsName(coreml::MLComputeUnits units);

}  // namespace sonveil
