#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// How the multilingual engine finds, compiles and loads the models of a variant folder:
// "metadata.json", "tokenizer.json", the encoder and the optional decode models as ".mlmodelc"
// or ".mlpackage" (compiled once, beside the package).
struct MultilingualModelFiles {
  // <compiled> in the folder, else <uncompiled> compiled once into <compiled stem>.mlmodelc beside
  // it (the compiler's own output, which the caller then owns, when it cannot be kept there);
  // ASRError::processingFailed("Could not find <compiled> or <uncompiled> in <folder>") when
  // neither is there. The optional form answers none then.
  static std::filesystem::path locateModelBundle(const std::filesystem::path& folder, const std::string& compiled,
                                                 const std::string& uncompiled, const AppLogger& logger);
  static std::optional<std::filesystem::path> locateOptionalModelBundle(const std::filesystem::path& folder,
                                                                        const std::string& compiled,
                                                                        const std::string& uncompiled,
                                                                        const AppLogger& logger);
  // <stem>.mlmodelc in the folder, else <stem>.mlpackage compiled on its first load and kept beside
  // it, loaded. The optional form is null when neither is there; the other fails then.
  static std::shared_ptr<coreml::MLModel> openOptionalModelBundle(const std::filesystem::path& folder,
                                                                  const std::string& stem,
                                                                  const coreml::MLModelConfiguration& configuration,
                                                                  const AppLogger& logger);
  static std::shared_ptr<coreml::MLModel> openModelBundle(const std::filesystem::path& folder, const std::string& stem,
                                                          const coreml::MLModelConfiguration& configuration,
                                                          const AppLogger& logger);
  // The compute units the variable `name` asks for (logged), else `base`.
  static coreml::MLModelConfiguration computeUnitOverride(const std::string& name,
                                                          const coreml::MLModelConfiguration& base,
                                                          const AppLogger& logger);
  // Reusable output arrays for the fixed-shape outputs other than the fed-back states.
  static std::optional<coreml::MLPredictionOptions> makePredictionOptions(const coreml::MLModel* model);

  // The folder's "metadata.json", checked (logged as the engine does).
  static NemotronMultilingualStreamingConfig readConfig(const std::filesystem::path& folder, const AppLogger& logger);
  // The folder's models and tokenizer into `into` (whose configuration is the folder's), each
  // with the compute units its variable asks for over `into.mlConfiguration`, in loading order:
  // each piece is there as soon as it loaded, so after a failure `into` holds what came before it.
  static void loadModels(SharedNemotronMultilingualModels& into, const std::filesystem::path& folder,
                         const AppLogger& logger, const platform::CancellationToken& cancel);
  // A variant folder loaded whole into a record for any number of streams, with `configuration`
  // under the compute units the environment asks for.
  static SharedNemotronMultilingualModels loadVariant(const std::filesystem::path& folder,
                                                      const coreml::MLModelConfiguration& configuration,
                                                      const AppLogger& logger, const platform::CancellationToken& cancel);
};

}  // namespace sonveil
