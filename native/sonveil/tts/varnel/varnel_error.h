#pragma once

#include <cstdint>
#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Failures of the Varnel engine.
class VarnelError : public platform::Error {
 public:
  enum class Case {
    downloadFailed,
    modelFileNotFound,
    corruptedModel,
    unsupportedComputeUnits,
    inputProcessingFailed,
    durationOverflow,
    predictionFailed,
    notInitialized,
  };

  static VarnelError downloadFailed(const std::string& message);
  static VarnelError modelFileNotFound(const std::string& name);
  static VarnelError corruptedModel(const std::string& name, const std::string& underlying);
  static VarnelError unsupportedComputeUnits(const std::string& name);
  static VarnelError inputProcessingFailed(const std::string& message);
  static VarnelError durationOverflow(std::int64_t frames, std::int64_t maxFrames);
  static VarnelError predictionFailed(const std::string& message);
  static VarnelError notInitialized();

  Case errorCase() const { return case_; }
  // The payload text (the file name, message or compute-units name).
  const std::string& payload() const { return payload_; }

 private:
  VarnelError(Case c, std::string description, std::string fullForm, std::string payload)
      : platform::Error(std::move(description), std::move(fullForm)), case_(c), payload_(std::move(payload)) {}
  Case case_;
  std::string payload_;
};

}  // namespace sonveil
