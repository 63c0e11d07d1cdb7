#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// The error family of the Moravin engine; description() is the text callers see.
class MoravinError : public platform::Error {
 public:
  enum class Case {
    downloadFailed,
    modelFileNotFound,
    corruptedModel,
    phonemizationFailed,
    inputProcessingFailed,
    durationOverflow,
    predictionFailed,
    notInitialized,
  };

  static MoravinError downloadFailed(const std::string& message);
  static MoravinError modelFileNotFound(const std::string& name);
  static MoravinError corruptedModel(const std::string& name, const std::string& underlying);
  static MoravinError phonemizationFailed(const std::string& message);
  static MoravinError inputProcessingFailed(const std::string& message);
  static MoravinError durationOverflow(long long frames, long long maxFrames);
  static MoravinError predictionFailed(const std::string& message);
  static MoravinError notInitialized();

  Case errorCase() const { return case_; }
  // The message or file name; empty for durationOverflow and notInitialized.
  const std::string& message() const { return message_; }

 private:
  MoravinError(Case c, std::string message, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c), message_(std::move(message)) {}

  Case case_;
  std::string message_;
};

}  // namespace sonveil
