#include "sonveil/diarization/e2e/sortformer_error.h"

namespace sonveil {

SortformerError SortformerError::modelLoadFailed(const std::string& m) {
  return withText(Case::modelLoadFailed, Kind::modelLoadFailed, "modelLoadFailed", "Failed to load Sortformer model: ",
                  m);
}
SortformerError SortformerError::preprocessorFailed(const std::string& m) {
  return withText(Case::preprocessorFailed, Kind::inferenceFailed, "preprocessorFailed", "Preprocessor failed: ", m);
}
SortformerError SortformerError::inferenceFailed(const std::string& m) {
  return withText(Case::inferenceFailed, Kind::inferenceFailed, "inferenceFailed", "Inference failed: ", m);
}
SortformerError SortformerError::invalidState(const std::string& m) {
  return withText(Case::invalidState, Kind::invalidInput, "invalidState", "Invalid state: ", m);
}
SortformerError SortformerError::configurationError(const std::string& m) {
  return withText(Case::configurationError, Kind::invalidConfiguration, "configurationError", "Configuration error: ",
                  m);
}
SortformerError SortformerError::insufficientChunkLength(const std::string& m) {
  return withText(Case::insufficientChunkLength, Kind::invalidConfiguration, "insufficientChunkLength",
                  "Insufficient chunk length: ", m);
}
SortformerError SortformerError::insufficientPredsLength(const std::string& m) {
  return withText(Case::insufficientPredsLength, Kind::invalidConfiguration, "insufficientPredsLength",
                  "Insufficient preds length: ", m);
}
SortformerError SortformerError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "Sortformer diarizer not initialized. Call initialize() first.");
}
SortformerError SortformerError::invalidAudioData() {
  return bare(Case::invalidAudioData, Kind::invalidInput, "invalidAudioData", "Invalid audio data provided.");
}

}  // namespace sonveil
