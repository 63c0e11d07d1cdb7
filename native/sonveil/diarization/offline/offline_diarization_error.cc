#include "sonveil/diarization/offline/offline_diarization_error.h"

namespace sonveil {

OfflineDiarizationError OfflineDiarizationError::modelNotLoaded(const std::string& text) {
  return {Case::modelNotLoaded, text, "Model not loaded: " + text,
          platform::caseForm("modelNotLoaded", text)};
}

OfflineDiarizationError OfflineDiarizationError::invalidConfiguration(const std::string& text) {
  return {Case::invalidConfiguration, text, "Invalid configuration: " + text,
          platform::caseForm("invalidConfiguration", text)};
}

OfflineDiarizationError OfflineDiarizationError::invalidBatchSize(const std::string& text) {
  return {Case::invalidBatchSize, text, "Invalid batch size: " + text,
          platform::caseForm("invalidBatchSize", text)};
}

OfflineDiarizationError OfflineDiarizationError::processingFailed(const std::string& text) {
  return {Case::processingFailed, text, "Processing failed: " + text,
          platform::caseForm("processingFailed", text)};
}

OfflineDiarizationError OfflineDiarizationError::exportFailed(const std::string& text) {
  return {Case::exportFailed, text, "Failed to export data: " + text,
          platform::caseForm("exportFailed", text)};
}

OfflineDiarizationError OfflineDiarizationError::noSpeechDetected() {
  return {Case::noSpeechDetected, "", "No speech detected in audio",
          platform::caseForm("noSpeechDetected")};
}

}  // namespace sonveil
