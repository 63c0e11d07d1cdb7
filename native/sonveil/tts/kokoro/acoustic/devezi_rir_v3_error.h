#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Failures of the v3 acoustic back end. The text is the whole message.
class DeveziRirV3Error : public platform::Error {
 public:
  enum class Case { invalidInput, missingOutput, missingModel };

  // What was wrong with an input or a model's answer.
  static DeveziRirV3Error invalidInput(const std::string& text);
  // A model output that is absent or not an array.
  static DeveziRirV3Error missingOutput(const std::string& name);
  // A model file, a model key, or "Static buckets".
  static DeveziRirV3Error missingModel(const std::string& name);

  Case errorCase() const { return case_; }
  const std::string& text() const { return text_; }

 private:
  DeveziRirV3Error(Case c, const std::string& caseName, const std::string& text)
      : platform::Error(text, platform::caseForm(caseName, text)), case_(c), text_(text) {}

  Case case_;
  std::string text_;
};

}  // namespace sonveil
