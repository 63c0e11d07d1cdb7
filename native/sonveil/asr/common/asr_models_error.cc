#include "sonveil/asr/common/asr_models_error.h"

namespace sonveil {

AsrModelsError AsrModelsError::modelNotFound(const std::string& name, const std::filesystem::path& location) {
  return withTexts(Case::modelNotFound, Kind::modelNotFound, "modelNotFound",
                   "ASR model '" + name + "' not found at: " + location.string(), name, location.string());
}

AsrModelsError AsrModelsError::downloadFailed(const std::string& message) {
  return withText(Case::downloadFailed, Kind::downloadFailed, "downloadFailed", "Failed to download ASR models: ",
                  message);
}

AsrModelsError AsrModelsError::loadingFailed(const std::string& message) {
  return withText(Case::loadingFailed, Kind::modelLoadFailed, "loadingFailed", "Failed to load ASR models: ", message);
}

AsrModelsError AsrModelsError::modelCompilationFailed(const std::string& message) {
  return AsrModelsError(Case::modelCompilationFailed, Kind::modelLoadFailed,
                        "Failed to compile ASR models: " + message + ". Try deleting the models and re-downloading.",
                        platform::caseForm("modelCompilationFailed", message), message);
}

}  // namespace sonveil
