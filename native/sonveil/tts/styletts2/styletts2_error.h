#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class StyleTTS2ErrorCase {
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

// The error family of the StyleTTS2 engine; description() is the text callers see.
class StyleTTS2Error : public EngineErrorOf<StyleTTS2Error, StyleTTS2ErrorCase> {
 public:
  static StyleTTS2Error modelFileNotFound(const std::string& name) { return modelFileNotFoundOf("StyleTTS2", name); }
  static StyleTTS2Error corruptedModel(const std::string& name, const std::string& underlying) {
    return modelAppearsCorruptedOf("StyleTTS2", name, underlying);
  }
  static StyleTTS2Error downloadFailed(const std::string& detail) { return downloadFailedOf("StyleTTS2", detail); }
  static StyleTTS2Error unsupportedReferenceAudio(const std::string& detail);
  static StyleTTS2Error textTooLong(int tokenCount, int maxLength);
  static StyleTTS2Error noBucketAvailable(int tokenCount);
  static StyleTTS2Error phonemizationFailed(const std::string& detail);
  static StyleTTS2Error inferenceFailed(const std::string& stage, const std::string& underlying) {
    return stageInferenceFailedOf("StyleTTS2", stage, underlying);
  }
  static StyleTTS2Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                           const std::string& got) {
    return invalidTensorShapeOf("StyleTTS2", stage, expected, got);
  }
  static StyleTTS2Error notInitialized();

  // The first text payload (file name, detail or stage); empty for the count cases.
  const std::string& text() const { return subject(); }
  // The token count of textTooLong and noBucketAvailable; 0 otherwise.
  int tokenCount() const { return tokenCount_; }

  std::string errorDescription() const { return description(); }

 private:
  using EngineErrorOf::EngineErrorOf;

  int tokenCount_ = 0;
};

}  // namespace sonveil
