#pragma once

#include <cstdint>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class LuxTtsErrorCase {
  downloadFailed,
  modelFileNotFound,
  corruptedModel,
  tokenizerFailed,
  invalidPromptAudio,
  inputTooLong,
  degenerateDuration,
  inferenceFailed,
  notInitialized,
};

// The error family of the whole LuxTTS engine; every kind has one fixed description.
class LuxTtsError : public EngineErrorOf<LuxTtsError, LuxTtsErrorCase> {
 public:
  static LuxTtsError downloadFailed(const std::string& detail) { return downloadFailedOf("LuxTTS model", detail); }
  static LuxTtsError modelFileNotFound(const std::string& detail) { return modelFileNotFoundOf("LuxTTS", detail); }
  static LuxTtsError corruptedModel(const std::string& name, const std::string& underlying) {
    return modelFailedToLoadOf("LuxTTS", name, underlying);
  }
  static LuxTtsError tokenizerFailed(const std::string& detail);
  static LuxTtsError invalidPromptAudio(const std::string& detail);
  static LuxTtsError inputTooLong(const std::string& detail);
  static LuxTtsError degenerateDuration(int64_t featuresLength, int64_t tokensCount);
  static LuxTtsError inferenceFailed(const std::string& stage, const std::string& underlying);
  static LuxTtsError notInitialized();

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
