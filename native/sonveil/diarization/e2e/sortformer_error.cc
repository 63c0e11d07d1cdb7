#include "sonveil/diarization/e2e/sortformer_error.h"

namespace sonveil {

SortformerError SortformerError::withMessage(Case c, const char* name, const char* prefix,
                                             const std::string& message) {
  return SortformerError(c, message, prefix + message, platform::caseForm(name, message));
}

SortformerError SortformerError::modelLoadFailed(const std::string& m) {
  return withMessage(Case::modelLoadFailed, "modelLoadFailed", "Failed to load Sortformer model: ", m);
}
SortformerError SortformerError::preprocessorFailed(const std::string& m) {
  return withMessage(Case::preprocessorFailed, "preprocessorFailed", "Preprocessor failed: ", m);
}
SortformerError SortformerError::inferenceFailed(const std::string& m) {
  return withMessage(Case::inferenceFailed, "inferenceFailed", "Inference failed: ", m);
}
SortformerError SortformerError::invalidState(const std::string& m) {
  return withMessage(Case::invalidState, "invalidState", "Invalid state: ", m);
}
SortformerError SortformerError::configurationError(const std::string& m) {
  return withMessage(Case::configurationError, "configurationError", "Configuration error: ", m);
}
SortformerError SortformerError::insufficientChunkLength(const std::string& m) {
  return withMessage(Case::insufficientChunkLength, "insufficientChunkLength", "Insufficient chunk length: ", m);
}
SortformerError SortformerError::insufficientPredsLength(const std::string& m) {
  return withMessage(Case::insufficientPredsLength, "insufficientPredsLength", "Insufficient preds length: ", m);
}
SortformerError SortformerError::notInitialized() {
  return SortformerError(Case::notInitialized, "", "Sortformer diarizer not initialized. Call initialize() first.",
                         platform::caseForm("notInitialized"));
}
SortformerError SortformerError::invalidAudioData() {
  return SortformerError(Case::invalidAudioData, "", "Invalid audio data provided.",
                         platform::caseForm("invalidAudioData"));
}

}  // namespace sonveil
