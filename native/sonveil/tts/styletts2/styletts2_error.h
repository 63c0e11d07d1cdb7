#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// The error family of the StyleTTS2 engine; description() is the text callers see.
class StyleTTS2Error : public platform::Error {
 public:
  enum class Case {
    modelFileNotFound,
    corruptedModel,
    downloadFailed,
    unsupportedReferenceAudio,
    textTooLong,
    noBucketAvailable,
    phonemizationFailed,
    inferenceFailed,
    invalidTensorShape,
    notInitialized,
  };

  static StyleTTS2Error modelFileNotFound(const std::string& name);
  static StyleTTS2Error corruptedModel(const std::string& name, const std::string& underlying);
  static StyleTTS2Error downloadFailed(const std::string& detail);
  static StyleTTS2Error unsupportedReferenceAudio(const std::string& detail);
  static StyleTTS2Error textTooLong(int tokenCount, int maxLength);
  static StyleTTS2Error noBucketAvailable(int tokenCount);
  static StyleTTS2Error phonemizationFailed(const std::string& detail);
  static StyleTTS2Error inferenceFailed(const std::string& stage, const std::string& underlying);
  static StyleTTS2Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                           const std::string& got);
  static StyleTTS2Error notInitialized();

  Case errorCase() const { return case_; }
  // The first text payload (file name, detail or stage); empty for the count cases.
  const std::string& text() const { return text_; }
  // The token count of textTooLong and noBucketAvailable; 0 otherwise.
  int tokenCount() const { return tokenCount_; }

  std::string errorDescription() const { return description(); }

 private:
  StyleTTS2Error(Case c, std::string text, int tokenCount, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)),
        case_(c),
        text_(std::move(text)),
        tokenCount_(tokenCount) {}

  Case case_;
  std::string text_;
  int tokenCount_ = 0;
};

}  // namespace sonveil
