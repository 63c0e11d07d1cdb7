#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace sonveil {

// The error family of the Supertonic-3 engine; description() is the user-facing message.
class Supertonic3Error : public platform::Error {
 public:
  enum class Case {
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

  static Supertonic3Error modelFileNotFound(const std::string& fileName);
  static Supertonic3Error corruptedModel(const std::string& fileName, const std::string& underlying);
  static Supertonic3Error downloadFailed(const std::string& detail);
  static Supertonic3Error unsupportedLanguage(const std::string& code);
  static Supertonic3Error voiceStyleLoadFailed(const std::string& path, const std::string& underlying);
  static Supertonic3Error voiceStyleShapeMismatch(const std::string& component, const std::vector<int64_t>& expected,
                                                  const std::vector<int64_t>& got);
  static Supertonic3Error unicodeIndexerLoadFailed(const std::string& detail);
  static Supertonic3Error configLoadFailed(const std::string& detail);
  static Supertonic3Error textTooLong(int64_t charCount, int64_t maxLength);
  static Supertonic3Error inferenceFailed(const std::string& stage, const std::string& underlying);
  static Supertonic3Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                             const std::string& got);
  static Supertonic3Error notInitialized();
  static Supertonic3Error emptyText();

  Case errorCase() const { return case_; }
  // The first text payload: file name, detail, language code, path, component or stage.
  const std::string& subject() const { return subject_; }
  // The `underlying` text, or the expected text of invalidTensorShape.
  const std::string& underlying() const { return underlying_; }
  // The got text of invalidTensorShape.
  const std::string& got() const { return got_; }
  const std::vector<int64_t>& expectedDims() const { return expectedDims_; }
  const std::vector<int64_t>& gotDims() const { return gotDims_; }
  int64_t charCount() const { return charCount_; }
  int64_t maxLength() const { return maxLength_; }

  // "[1, 50, 256]".
  static std::string listNotation(const std::vector<int64_t>& values);

 private:
  Supertonic3Error(Case c, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c) {}

  Case case_;
  std::string subject_;
  std::string underlying_;
  std::string got_;
  std::vector<int64_t> expectedDims_;
  std::vector<int64_t> gotDims_;
  int64_t charCount_ = 0;
  int64_t maxLength_ = 0;
};

}  // namespace sonveil
