#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {

LuxTtsError LuxTtsError::downloadFailed(const std::string& detail) {
  return {Case::downloadFailed, "LuxTTS model download failed: " + detail,
          platform::caseForm("downloadFailed", detail)};
}

LuxTtsError LuxTtsError::modelFileNotFound(const std::string& detail) {
  return {Case::modelFileNotFound, "LuxTTS model file not found: " + detail,
          platform::caseForm("modelFileNotFound", detail)};
}

LuxTtsError LuxTtsError::corruptedModel(const std::string& name, const std::string& underlying) {
  return {Case::corruptedModel, "LuxTTS model " + name + " failed to load: " + underlying,
          platform::caseForm("corruptedModel", name, underlying)};
}

LuxTtsError LuxTtsError::tokenizerFailed(const std::string& detail) {
  return {Case::tokenizerFailed, "LuxTTS tokenizer failure: " + detail,
          platform::caseForm("tokenizerFailed", detail)};
}

LuxTtsError LuxTtsError::invalidPromptAudio(const std::string& detail) {
  return {Case::invalidPromptAudio, "LuxTTS prompt audio invalid: " + detail,
          platform::caseForm("invalidPromptAudio", detail)};
}

LuxTtsError LuxTtsError::inputTooLong(const std::string& detail) {
  return {Case::inputTooLong, "LuxTTS input exceeds the fixed CoreML shape bucket: " + detail,
          platform::caseForm("inputTooLong", detail)};
}

LuxTtsError LuxTtsError::degenerateDuration(int64_t featuresLength, int64_t tokensCount) {
  const std::string f = std::to_string(featuresLength);
  const std::string t = std::to_string(tokensCount);
  return {Case::degenerateDuration,
          "LuxTTS duration estimate is degenerate: features length " + f + " < token count " + t +
              " yields < 1 frame per token, which would collapse every frame onto the pad slot (prompt too "
              "short or too many tokens)",
          "degenerateDuration(featuresLength: " + f + ", tokensCount: " + t + ")"};
}

LuxTtsError LuxTtsError::inferenceFailed(const std::string& stage, const std::string& underlying) {
  return {Case::inferenceFailed, "LuxTTS inference failed at " + stage + ": " + underlying,
          platform::caseForm("inferenceFailed", stage, underlying)};
}

LuxTtsError LuxTtsError::notInitialized() {
  return {Case::notInitialized, "LuxTTS is not initialized. Call initialize() first.",
          platform::caseForm("notInitialized")};
}

}  // namespace sonveil
