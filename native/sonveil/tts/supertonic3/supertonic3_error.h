#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class Supertonic3ErrorCase {
  modelFileNotFound,
  corruptedModel,
  downloadFailed,
  unsupportedLanguage,
  voiceStyleLoadFailed,
  voiceStyleShapeMismatch,
  unicodeIndexerLoadFailed,
  configLoadFailed,
  textTooLong,
  inferenceFailed,
  invalidTensorShape,
  notInitialized,
  emptyText,
};

// The error family of the Supertonic-3 engine; description() is the user-facing message.
class Supertonic3Error : public EngineErrorOf<Supertonic3Error, Supertonic3ErrorCase> {
 public:
  static Supertonic3Error modelFileNotFound(const std::string& fileName) {
    return modelFileNotFoundOf("Supertonic3", fileName);
  }
  static Supertonic3Error corruptedModel(const std::string& fileName, const std::string& underlying) {
    return modelAppearsCorruptedOf("Supertonic3", fileName, underlying);
  }
  static Supertonic3Error downloadFailed(const std::string& detail) { return downloadFailedOf("Supertonic3", detail); }
  static Supertonic3Error unsupportedLanguage(const std::string& code);
  static Supertonic3Error voiceStyleLoadFailed(const std::string& path, const std::string& underlying);
  static Supertonic3Error voiceStyleShapeMismatch(const std::string& component, const std::vector<int64_t>& expected,
                                                  const std::vector<int64_t>& got);
  static Supertonic3Error unicodeIndexerLoadFailed(const std::string& detail);
  static Supertonic3Error configLoadFailed(const std::string& detail);
  static Supertonic3Error textTooLong(int64_t charCount, int64_t maxLength);
  static Supertonic3Error inferenceFailed(const std::string& stage, const std::string& underlying) {
    return stageInferenceFailedOf("Supertonic3", stage, underlying);
  }
  static Supertonic3Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                             const std::string& got);
  static Supertonic3Error notInitialized();
  static Supertonic3Error emptyText();

  // subject(): the first text payload (file name, detail, language code, path, component or stage).
  // The `underlying` text, or the expected text of invalidTensorShape.
  const std::string& underlying() const { return reason(); }
  // The got text of invalidTensorShape.
  const std::string& got() const { return got_; }
  const std::vector<int64_t>& expectedDims() const { return expectedDims_; }
  const std::vector<int64_t>& gotDims() const { return gotDims_; }
  int64_t charCount() const { return charCount_; }
  int64_t maxLength() const { return maxLength_; }

  // "[1, 50, 256]".
  static std::string listNotation(const std::vector<int64_t>& values);

 private:
  using EngineErrorOf::EngineErrorOf;

  std::string got_;
  std::vector<int64_t> expectedDims_;
  std::vector<int64_t> gotDims_;
  int64_t charCount_ = 0;
  int64_t maxLength_ = 0;
};

}  // namespace sonveil
