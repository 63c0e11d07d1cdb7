#pragma once

#include <cstdint>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class VarnelErrorCase {
  downloadFailed,
  modelFileNotFound,
  corruptedModel,
  unsupportedComputeUnits,
  inputProcessingFailed,
  durationOverflow,
  predictionFailed,
  notInitialized,
};

// Failures of the Varnel engine.
class VarnelError : public EngineErrorOf<VarnelError, VarnelErrorCase> {
 public:
  static VarnelError downloadFailed(const std::string& message) { return downloadFailedOf("Varnel model", message); }
  static VarnelError modelFileNotFound(const std::string& name) { return modelFileNotFoundOf("Varnel", name); }
  static VarnelError corruptedModel(const std::string& name, const std::string& underlying) {
    return modelFailedToLoadOf("Varnel", name, underlying);
  }
  static VarnelError unsupportedComputeUnits(const std::string& name);
  static VarnelError inputProcessingFailed(const std::string& message) {
    return inputProcessingFailedOf("Varnel", message);
  }
  static VarnelError durationOverflow(std::int64_t frames, std::int64_t maxFrames);
  static VarnelError predictionFailed(const std::string& message) { return predictionFailedOf("Varnel", message); }
  static VarnelError notInitialized();

  // The payload text (the file name, message or compute-units name; the frame count of durationOverflow).
  const std::string& payload() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
