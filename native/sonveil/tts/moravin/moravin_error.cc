#include "sonveil/tts/moravin/moravin_error.h"

namespace sonveil {

MoravinError MoravinError::phonemizationFailed(const std::string& message) {
  return withText(Case::phonemizationFailed, Kind::invalidInput, "phonemizationFailed",
                  "Moravin phonemization failed: ", message);
}

MoravinError MoravinError::durationOverflow(long long frames, long long maxFrames) {
  const std::string f = std::to_string(frames);
  const std::string m = std::to_string(maxFrames);
  return MoravinError(
      Case::durationOverflow, Kind::invalidInput,
      "Predicted duration " + f + " frames exceeds the largest bucket (" + m + "); shorten the input chunk.",
      "durationOverflow(frames: " + f + ", maxFrames: " + m + ")");
}

MoravinError MoravinError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "Moravin backend is not initialized; call initialize() first.");
}

}  // namespace sonveil
