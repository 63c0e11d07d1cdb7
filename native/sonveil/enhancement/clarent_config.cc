#include "sonveil/enhancement/clarent_config.h"

namespace sonveil {

const ClarentConfig& ClarentConfig::defaults() {
  static const ClarentConfig config(ClarentVariant::v13, ClarentChunk::batch256ms, coreml::MLComputeUnits::cpuOnly);
  return config;
}

ClarentError ClarentError::modelLoadingFailed(const std::string& detail) {
  ClarentError e(Case::modelLoadingFailed, "Failed to load CLARENT model: " + detail,
                 platform::caseForm("modelLoadingFailed", detail));
  e.detail_ = detail;
  return e;
}

ClarentError ClarentError::lengthMismatch(std::int64_t mic, std::int64_t reference) {
  const std::string m = std::to_string(mic);
  const std::string r = std::to_string(reference);
  ClarentError e(Case::lengthMismatch, "CLARENT mic (" + m + ") and reference (" + r + ") sample counts differ",
                 "lengthMismatch(mic: " + m + ", reference: " + r + ")");
  e.mic_ = mic;
  e.reference_ = reference;
  return e;
}

ClarentError ClarentError::modelProcessingFailed(const std::string& detail) {
  ClarentError e(Case::modelProcessingFailed, "CLARENT processing failed: " + detail,
                 platform::caseForm("modelProcessingFailed", detail));
  e.detail_ = detail;
  return e;
}

ClarentError ClarentError::notInitialized() {
  return ClarentError(Case::notInitialized, "CLARENT not initialized", "notInitialized");
}

}  // namespace sonveil
