#pragma once

#include <cstdint>
#include <string>

#include "platform/base/error.h"

namespace sonveil {

// The error family of the whole LuxTTS engine; every kind has one fixed description.
class LuxTtsError : public platform::Error {
 public:
  enum class Case {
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

  static LuxTtsError downloadFailed(const std::string& detail);
  static LuxTtsError modelFileNotFound(const std::string& detail);
  static LuxTtsError corruptedModel(const std::string& name, const std::string& underlying);
  static LuxTtsError tokenizerFailed(const std::string& detail);
  static LuxTtsError invalidPromptAudio(const std::string& detail);
  static LuxTtsError inputTooLong(const std::string& detail);
  static LuxTtsError degenerateDuration(int64_t featuresLength, int64_t tokensCount);
  static LuxTtsError inferenceFailed(const std::string& stage, const std::string& underlying);
  static LuxTtsError notInitialized();

  Case errorCase() const { return case_; }

 private:
  LuxTtsError(Case c, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c) {}
  Case case_;
};

}  // namespace sonveil
