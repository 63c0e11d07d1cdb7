#include "sonveil/tts/styletts2/styletts2_error.h"

#include <algorithm>

#include "sonveil/tts/styletts2/styletts2_constants.h"

namespace sonveil {

StyleTTS2Error StyleTTS2Error::unsupportedReferenceAudio(const std::string& detail) {
  return withText(Case::unsupportedReferenceAudio, Kind::invalidInput, "unsupportedReferenceAudio",
                  "StyleTTS2 reference audio could not be loaded: ", detail);
}

StyleTTS2Error StyleTTS2Error::textTooLong(int tokenCount, int maxLength) {
  const std::string count = std::to_string(tokenCount);
  const std::string max = std::to_string(maxLength);
  StyleTTS2Error e(Case::textTooLong, Kind::invalidInput,
                   "Text produced " + count + " tokens; StyleTTS2 max bucket holds " + max + ".",
                   "textTooLong(tokenCount: " + count + ", maxLength: " + max + ")");
  e.tokenCount_ = tokenCount;
  return e;
}

StyleTTS2Error StyleTTS2Error::noBucketAvailable(int tokenCount) {
  const auto& sizes = StyleTTS2Constants::bucketTokenSizes();
  const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
  const std::string count = std::to_string(tokenCount);
  StyleTTS2Error e(
      Case::noBucketAvailable, Kind::invalidInput,
      "No StyleTTS2 token-axis bucket fits " + count + " tokens (max bucket = " + std::to_string(largest) + ").",
      "noBucketAvailable(tokenCount: " + count + ")");
  e.tokenCount_ = tokenCount;
  return e;
}

StyleTTS2Error StyleTTS2Error::phonemizationFailed(const std::string& detail) {
  return withText(Case::phonemizationFailed, Kind::invalidInput, "phonemizationFailed",
                  "StyleTTS2 phonemization failed: ", detail);
}

StyleTTS2Error StyleTTS2Error::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "StyleTTS2 manager has not been initialized. Call initialize() first.");
}

}  // namespace sonveil
