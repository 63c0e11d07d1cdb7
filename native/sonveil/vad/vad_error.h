#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Failures of the speech-probability runner.
class VadError : public platform::Error {
 public:
  enum class Case { modelProcessingFailed, notInitialized, modelLoadingFailed };

  static VadError modelProcessingFailed(const std::string& message);
  static VadError notInitialized();
  static VadError modelLoadingFailed();

  Case errorCase() const { return case_; }
  // The payload of modelProcessingFailed; empty for the other cases.
  const std::string& message() const { return message_; }

 private:
  VadError(Case c, std::string message, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)),
        case_(c),
        message_(std::move(message)) {}
  Case case_;
  std::string message_;
};

}  // namespace sonveil
