#include "sonveil/asr/parakeet/asr_models_error.h"

namespace sonveil {

AsrModelsError AsrModelsError::modelNotFound(const std::string& name, const std::filesystem::path& location) {
  return AsrModelsError(Case::modelNotFound, name, "ASR model '" + name + "' not found at: " + location.string(),
                        platform::caseForm("modelNotFound", name, location.string()));
}

AsrModelsError AsrModelsError::downloadFailed(const std::string& message) {
  return AsrModelsError(Case::downloadFailed, message, "Failed to download ASR models: " + message,
                        platform::caseForm("downloadFailed", message));
}

AsrModelsError AsrModelsError::loadingFailed(const std::string& message) {
  return AsrModelsError(Case::loadingFailed, message, "Failed to load ASR models: " + message,
                        platform::caseForm("loadingFailed", message));
}

AsrModelsError AsrModelsError::modelCompilationFailed(const std::string& message) {
  return AsrModelsError(Case::modelCompilationFailed, message,
                        "Failed to compile ASR models: " + message + ". Try deleting the models and re-downloading.",
                        platform::caseForm("modelCompilationFailed", message));
}

}  // namespace sonveil
