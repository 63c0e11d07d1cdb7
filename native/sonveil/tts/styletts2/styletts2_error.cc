#include "sonveil/tts/styletts2/styletts2_error.h"

#include <algorithm>

#include "sonveil/tts/styletts2/styletts2_constants.h"

namespace sonveil {

StyleTTS2Error StyleTTS2Error::modelFileNotFound(const std::string& name) {
  return {Case::modelFileNotFound, name, 0, "StyleTTS2 model file not found: " + name,
          platform::caseForm("modelFileNotFound", name)};
}

StyleTTS2Error StyleTTS2Error::corruptedModel(const std::string& name, const std::string& underlying) {
  return {Case::corruptedModel, name, 0, "StyleTTS2 model appears corrupted: " + name + " (" + underlying + ")",
          platform::caseForm("corruptedModel", name, underlying)};
}

StyleTTS2Error StyleTTS2Error::downloadFailed(const std::string& detail) {
  return {Case::downloadFailed, detail, 0, "StyleTTS2 download failed: " + detail,
          platform::caseForm("downloadFailed", detail)};
}

StyleTTS2Error StyleTTS2Error::unsupportedReferenceAudio(const std::string& detail) {
  return {Case::unsupportedReferenceAudio, detail, 0, "StyleTTS2 reference audio could not be loaded: " + detail,
          platform::caseForm("unsupportedReferenceAudio", detail)};
}

StyleTTS2Error StyleTTS2Error::textTooLong(int tokenCount, int maxLength) {
  const std::string count = std::to_string(tokenCount);
  const std::string max = std::to_string(maxLength);
  return {Case::textTooLong, {}, tokenCount,
          "Text produced " + count + " tokens; StyleTTS2 max bucket holds " + max + ".",
          "textTooLong(tokenCount: " + count + ", maxLength: " + max + ")"};
}

StyleTTS2Error StyleTTS2Error::noBucketAvailable(int tokenCount) {
  const auto& sizes = StyleTTS2Constants::bucketTokenSizes();
  const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
  const std::string count = std::to_string(tokenCount);
  return {Case::noBucketAvailable, {}, tokenCount,
          "No StyleTTS2 token-axis bucket fits " + count + " tokens (max bucket = " + std::to_string(largest) + ").",
          "noBucketAvailable(tokenCount: " + count + ")"};
}

StyleTTS2Error StyleTTS2Error::phonemizationFailed(const std::string& detail) {
  return {Case::phonemizationFailed, detail, 0, "StyleTTS2 phonemization failed: " + detail,
          platform::caseForm("phonemizationFailed", detail)};
}

StyleTTS2Error StyleTTS2Error::inferenceFailed(const std::string& stage, const std::string& underlying) {
  return {Case::inferenceFailed, stage, 0, "StyleTTS2 " + stage + " inference failed: " + underlying,
          platform::caseForm("inferenceFailed", stage, underlying)};
}

StyleTTS2Error StyleTTS2Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                  const std::string& got) {
  return {Case::invalidTensorShape, stage, 0,
          "StyleTTS2 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got,
          "invalidTensorShape(stage: \"" + stage + "\", expected: \"" + expected + "\", got: \"" + got + "\")"};
}

StyleTTS2Error StyleTTS2Error::notInitialized() {
  return {Case::notInitialized, {}, 0, "StyleTTS2 manager has not been initialized. Call initialize() first.",
          platform::caseForm("notInitialized")};
}

}  // namespace sonveil
