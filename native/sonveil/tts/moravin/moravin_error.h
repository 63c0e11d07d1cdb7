#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class MoravinErrorCase {
  downloadFailed,
  modelFileNotFound,
  corruptedModel,
  phonemizationFailed,
  inputProcessingFailed,
  durationOverflow,
  predictionFailed,
  notInitialized,
};

// The error family of the Moravin engine; description() is the text callers see.
class MoravinError : public EngineErrorOf<MoravinError, MoravinErrorCase> {
 public:
  static MoravinError downloadFailed(const std::string& message) { return downloadFailedOf("Moravin model", message); }
  static MoravinError modelFileNotFound(const std::string& name) { return modelFileNotFoundOf("Moravin", name); }
  static MoravinError corruptedModel(const std::string& name, const std::string& underlying) {
    return modelFailedToLoadOf("Moravin", name, underlying);
  }
  static MoravinError phonemizationFailed(const std::string& message);
  static MoravinError inputProcessingFailed(const std::string& message) {
    return inputProcessingFailedOf("Moravin", message);
  }
  static MoravinError durationOverflow(long long frames, long long maxFrames);
  static MoravinError predictionFailed(const std::string& message) { return predictionFailedOf("Moravin", message); }
  static MoravinError notInitialized();

  // The message or file name; empty for durationOverflow and notInitialized.
  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
