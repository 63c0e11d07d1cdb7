#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/canary/canary_config.h"
#include "sonveil/asr/canary/canary_precision.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// One loaded Canary model set: preprocessor, encoder, decoder, projection and the tokenizer of
// its "vocab.json". Immutable once built.
struct CanaryModels {
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  ModelPtr preprocessor;
  ModelPtr encoder;
  ModelPtr decoder;
  ModelPtr projection;
  std::shared_ptr<const Tokenizer> tokenizer;

  static std::string encoderName(CanaryPrecision precision);
  static std::string decoderName(CanaryPrecision precision);
  // Encoder and decoder: CPU only for int8, else CPU and Neural Engine.
  static coreml::MLComputeUnits encoderComputeUnits(CanaryPrecision precision);
  // <Application Support>/Sonveil/Models, where the hub keeps every recognizer's folder.
  static std::filesystem::path modelsRootDirectory();
  // <models root>/canary-1b-v2.
  static std::filesystem::path defaultDirectory();

  // Makes the precision's files present and returns the folder; `force` deletes it first.
  static std::filesystem::path download(CanaryPrecision precision, bool force = false,
                                        ProgressHandler progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());
  // Loads the folder as it is (a package-only model is compiled); never uses the network.
  static CanaryModels load(const std::filesystem::path& directory, CanaryPrecision precision);
  // Every required file present and, for a bundle, complete (a half-downloaded bundle counts
  // as missing, so the next download fetches it again).
  static bool modelsExist(const std::filesystem::path& directory, CanaryPrecision precision);
  static CanaryModels downloadAndLoad(CanaryPrecision precision, ProgressHandler progressHandler = nullptr,
                                      const platform::CancellationToken& cancel = platform::CancellationToken());
};

}  // namespace sonveil
