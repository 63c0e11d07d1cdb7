#include "sonveil/diarization/offline/offline_diarization_error.h"

namespace sonveil {

OfflineDiarizationError OfflineDiarizationError::modelNotLoaded(const std::string& text) {
  return withText(Case::modelNotLoaded, Kind::notInitialized, "modelNotLoaded", "Model not loaded: ", text);
}

OfflineDiarizationError OfflineDiarizationError::invalidConfiguration(const std::string& text) {
  return withText(Case::invalidConfiguration, Kind::invalidConfiguration, "invalidConfiguration",
                  "Invalid configuration: ", text);
}

OfflineDiarizationError OfflineDiarizationError::invalidBatchSize(const std::string& text) {
  return withText(Case::invalidBatchSize, Kind::invalidConfiguration, "invalidBatchSize", "Invalid batch size: ",
                  text);
}

OfflineDiarizationError OfflineDiarizationError::processingFailed(const std::string& text) {
  return withText(Case::processingFailed, Kind::inferenceFailed, "processingFailed", "Processing failed: ", text);
}

OfflineDiarizationError OfflineDiarizationError::exportFailed(const std::string& text) {
  return withText(Case::exportFailed, Kind::inferenceFailed, "exportFailed", "Failed to export data: ", text);
}

OfflineDiarizationError OfflineDiarizationError::noSpeechDetected() {
  return bare(Case::noSpeechDetected, Kind::invalidInput, "noSpeechDetected", "No speech detected in audio");
}

}  // namespace sonveil
