#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/ctc/ctc_models.h"
#include "sonveil/asr/paraformer/paraformer_config.h"
#include "sonveil/hub/download_progress.h"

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
  // <Application Support>/Sonveil/Models, where the hub keeps every recognizer's folder.
  static std::filesystem::path modelsRootDirectory();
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
};

}  // namespace sonveil
