#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/other/paraformer_config.h"
#include "sonveil/asr/vocabulary/ctc_models.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// One loaded Paraformer model set (preprocessor, encoder, CIF weights, decoder, vocabulary).
// Immutable once built; the models are shared references.
struct ParaformerModels {
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  ModelPtr preprocessor;
  ModelPtr encoder;
  ModelPtr cifAlphas;
  ModelPtr decoder;
  CtcVocabulary vocabulary;

  static std::string encoderName(ParaformerPrecision precision);
  static std::string decoderName(ParaformerPrecision precision);
  // The four bundles of the precision and "vocab.json".
  static std::set<std::string> requiredFiles(ParaformerPrecision precision);
  // <models root>/paraformer-large-zh.
  static std::filesystem::path defaultDirectory();

  // Loads the folder as it is (a package-only model is compiled); never uses the network.
  static ParaformerModels load(const std::filesystem::path& directory, ParaformerPrecision precision);
  // Through the hub: downloads what is missing, loads, and after a load failure that a fresh
  // copy could cure purges the folder and tries once more.
  static ParaformerModels downloadAndLoad(ParaformerPrecision precision, ProgressHandler progressHandler = nullptr,
                                          const platform::CancellationToken& cancel = platform::CancellationToken());
  // Makes the folder complete and returns it; `force` deletes it first.
  static std::filesystem::path download(ParaformerPrecision precision, bool force = false,
                                        ProgressHandler progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());
  // No required file is missing, broken or half-downloaded.
  static bool modelsExist(const std::filesystem::path& directory, ParaformerPrecision precision);

  // Shared with the SenseVoice models; `family` names the model family in messages.
  // <name>.mlmodelc, else <name>.mlpackage compiled on the spot; ASRError::processingFailed
  // "<family> model not found: <name>" when neither is there.
  static ModelPtr loadModel(std::string_view family, const std::string& name, const std::filesystem::path& directory,
                            const coreml::MLModelConfiguration& configuration);
  // "vocab.json": an array of pieces (index = id) or an object of decimal id keys and pieces.
  static CtcVocabulary loadVocabulary(const std::filesystem::path& directory);
  // <Application Support>/Sonveil/Models, or the same under the temporary directory.
  static std::filesystem::path modelsRootDirectory();
  // The download steps of both families: `force` deletes the folder; otherwise a complete
  // folder is kept as it is; else the hub fetches the repository. Logs on "<family>Models".
  static std::filesystem::path downloadFolder(std::string_view family, Repo repo,
                                              const std::optional<std::string>& variant,
                                              const std::set<std::string>& requiredFiles, bool force,
                                              ProgressHandler progressHandler,
                                              const platform::CancellationToken& cancel);
};

}  // namespace sonveil
