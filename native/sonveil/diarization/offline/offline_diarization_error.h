#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class OfflineDiarizationErrorCase {
  modelNotLoaded,
  invalidConfiguration,
  invalidBatchSize,
  processingFailed,
  exportFailed,
  noSpeechDetected,
};

// Error family of whole-recording diarization.
class OfflineDiarizationError : public EngineErrorOf<OfflineDiarizationError, OfflineDiarizationErrorCase> {
 public:
  static OfflineDiarizationError modelNotLoaded(const std::string& text);
  static OfflineDiarizationError invalidConfiguration(const std::string& text);
  static OfflineDiarizationError invalidBatchSize(const std::string& text);
  static OfflineDiarizationError processingFailed(const std::string& text);
  static OfflineDiarizationError exportFailed(const std::string& text);
  static OfflineDiarizationError noSpeechDetected();

  // The case's text ("" for noSpeechDetected).
  const std::string& payload() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
