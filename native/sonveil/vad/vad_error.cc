#include "sonveil/vad/vad_error.h"

namespace sonveil {

VadError VadError::modelProcessingFailed(const std::string& message) {
  return withText(Case::modelProcessingFailed, Kind::inferenceFailed, "modelProcessingFailed",
                  "Model processing failed: ", message);
}

VadError VadError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized", "VAD system not initialized");
}

VadError VadError::modelLoadingFailed() {
  return bare(Case::modelLoadingFailed, Kind::modelLoadFailed, "modelLoadingFailed", "Failed to load VAD model");
}

}  // namespace sonveil
