#pragma once

#include <cstdint>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class ClarentErrorCase { modelLoadingFailed, lengthMismatch, modelProcessingFailed, notInitialized };

// Errors of Clarent enhancement.
class ClarentError : public EngineErrorOf<ClarentError, ClarentErrorCase> {
 public:
  static ClarentError modelLoadingFailed(const std::string& detail);
  static ClarentError lengthMismatch(std::int64_t mic, std::int64_t reference);
  static ClarentError modelProcessingFailed(const std::string& detail);
  static ClarentError notInitialized();

  // The text payload of modelLoadingFailed and modelProcessingFailed.
  const std::string& detail() const { return subject(); }
  std::int64_t micCount() const { return mic_; }
  std::int64_t referenceCount() const { return reference_; }

 private:
  using EngineErrorOf::EngineErrorOf;

  std::int64_t mic_ = 0;
  std::int64_t reference_ = 0;
};

}  // namespace sonveil
