#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {

LuxTtsError LuxTtsError::tokenizerFailed(const std::string& detail) {
  return withText(Case::tokenizerFailed, Kind::invalidInput, "tokenizerFailed", "LuxTTS tokenizer failure: ", detail);
}

LuxTtsError LuxTtsError::invalidPromptAudio(const std::string& detail) {
  return withText(Case::invalidPromptAudio, Kind::invalidInput, "invalidPromptAudio", "LuxTTS prompt audio invalid: ",
                  detail);
}

LuxTtsError LuxTtsError::inputTooLong(const std::string& detail) {
  return withText(Case::inputTooLong, Kind::invalidInput, "inputTooLong",
                  "LuxTTS input exceeds the fixed CoreML shape bucket: ", detail);
}

LuxTtsError LuxTtsError::degenerateDuration(int64_t featuresLength, int64_t tokensCount) {
  const std::string f = std::to_string(featuresLength);
  const std::string t = std::to_string(tokensCount);
  return LuxTtsError(Case::degenerateDuration, Kind::invalidInput,
                     "LuxTTS duration estimate is degenerate: features length " + f + " < token count " + t +
                         " yields < 1 frame per token, which would collapse every frame onto the pad slot (prompt "
                         "too short or too many tokens)",
                     "degenerateDuration(featuresLength: " + f + ", tokensCount: " + t + ")");
}

LuxTtsError LuxTtsError::inferenceFailed(const std::string& stage, const std::string& underlying) {
  return withTexts(Case::inferenceFailed, Kind::inferenceFailed, "inferenceFailed",
                   "LuxTTS inference failed at " + stage + ": " + underlying, stage, underlying);
}

LuxTtsError LuxTtsError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "LuxTTS is not initialized. Call initialize() first.");
}

}  // namespace sonveil
