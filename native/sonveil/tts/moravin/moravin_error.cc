#include "sonveil/tts/moravin/moravin_error.h"

namespace sonveil {

MoravinError MoravinError::downloadFailed(const std::string& message) {
  return {Case::downloadFailed, message, "Moravin model download failed: " + message,
          platform::caseForm("downloadFailed", message)};
}

MoravinError MoravinError::modelFileNotFound(const std::string& name) {
  return {Case::modelFileNotFound, name, "Moravin model file not found: " + name,
          platform::caseForm("modelFileNotFound", name)};
}

MoravinError MoravinError::corruptedModel(const std::string& name, const std::string& underlying) {
  return {Case::corruptedModel, name, "Moravin model " + name + " failed to load: " + underlying,
          platform::caseForm("corruptedModel", name, underlying)};
}

MoravinError MoravinError::phonemizationFailed(const std::string& message) {
  return {Case::phonemizationFailed, message, "Moravin phonemization failed: " + message,
          platform::caseForm("phonemizationFailed", message)};
}

MoravinError MoravinError::inputProcessingFailed(const std::string& message) {
  return {Case::inputProcessingFailed, message, "Moravin input processing failed: " + message,
          platform::caseForm("inputProcessingFailed", message)};
}

MoravinError MoravinError::durationOverflow(long long frames, long long maxFrames) {
  const std::string f = std::to_string(frames);
  const std::string m = std::to_string(maxFrames);
  return {Case::durationOverflow, {},
          "Predicted duration " + f + " frames exceeds the largest bucket (" + m + "); shorten the input chunk.",
          "durationOverflow(frames: " + f + ", maxFrames: " + m + ")"};
}

MoravinError MoravinError::predictionFailed(const std::string& message) {
  return {Case::predictionFailed, message, "Moravin CoreML prediction failed: " + message,
          platform::caseForm("predictionFailed", message)};
}

MoravinError MoravinError::notInitialized() {
  return {Case::notInitialized, {}, "Moravin backend is not initialized; call initialize() first.",
          platform::caseForm("notInitialized")};
}

}  // namespace sonveil
