#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class VadErrorCase { modelProcessingFailed, notInitialized, modelLoadingFailed };

// Failures of the speech-probability runner.
class VadError : public EngineErrorOf<VadError, VadErrorCase> {
 public:
  static VadError modelProcessingFailed(const std::string& message);
  static VadError notInitialized();
  static VadError modelLoadingFailed();

  // The payload of modelProcessingFailed; empty for the other cases.
  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
