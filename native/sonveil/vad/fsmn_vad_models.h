#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// The FSMN detector's model pair: a feature preprocessor and a frame scorer.
struct FsmnVadModels {
  std::shared_ptr<coreml::MLModel> preprocessor;
  std::shared_ptr<coreml::MLModel> scorer;

  FsmnVadModels(std::shared_ptr<coreml::MLModel> preprocessor,
                std::shared_ptr<coreml::MLModel> scorer)
      : preprocessor(std::move(preprocessor)), scorer(std::move(scorer)) {}

  // <models root>/fsmn-vad, the models root being Application Support/Sonveil/Models.
  static std::filesystem::path defaultFolder();

  // Makes the model files present in the folder (force: remove it first and fetch again);
  // returns the folder.
  static std::filesystem::path download(bool force = false,
                                        const ProgressHandler& progressHandler = {});
  static bool modelsExist(const std::filesystem::path& folder);
  // Preprocessor on the CPU, scorer on CPU and Neural Engine. A missing model is
  // ASRError.processingFailed("FSMN-VAD model not found: <name>"); a .mlpackage is compiled
  // first (the runtime's error is passed on where it cannot compile).
  static FsmnVadModels load(const std::filesystem::path& folder);
  static FsmnVadModels downloadAndLoad(const ProgressHandler& progressHandler = {});

  static std::shared_ptr<coreml::MLModel> loadModel(const std::string& name,
                                                    const std::filesystem::path& folder,
                                                    const coreml::MLModelConfiguration& configuration);
};

}  // namespace sonveil
