#include "sonveil/vad/vad_error.h"

namespace sonveil {

VadError VadError::modelProcessingFailed(const std::string& message) {
  return {Case::modelProcessingFailed, message, "Model processing failed: " + message,
          platform::caseForm("modelProcessingFailed", message)};
}

VadError VadError::notInitialized() {
  return {Case::notInitialized, {}, "VAD system not initialized", "notInitialized"};
}

VadError VadError::modelLoadingFailed() {
  return {Case::modelLoadingFailed, {}, "Failed to load VAD model", "modelLoadingFailed"};
}

}  // namespace sonveil
