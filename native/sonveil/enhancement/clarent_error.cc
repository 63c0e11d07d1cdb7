#include "sonveil/enhancement/clarent_error.h"

namespace sonveil {

ClarentError ClarentError::modelLoadingFailed(const std::string& detail) {
  return withText(Case::modelLoadingFailed, Kind::modelLoadFailed, "modelLoadingFailed",
                  "Failed to load CLARENT model: ", detail);
}

ClarentError ClarentError::lengthMismatch(std::int64_t mic, std::int64_t reference) {
  const std::string m = std::to_string(mic);
  const std::string r = std::to_string(reference);
  ClarentError e(Case::lengthMismatch, Kind::invalidInput,
                 "CLARENT mic (" + m + ") and reference (" + r + ") sample counts differ",
                 "lengthMismatch(mic: " + m + ", reference: " + r + ")");
  e.mic_ = mic;
  e.reference_ = reference;
  return e;
}

ClarentError ClarentError::modelProcessingFailed(const std::string& detail) {
  return withText(Case::modelProcessingFailed, Kind::inferenceFailed, "modelProcessingFailed",
                  "CLARENT processing failed: ", detail);
}

ClarentError ClarentError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized", "CLARENT not initialized");
}

}  // namespace sonveil
