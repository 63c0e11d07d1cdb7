#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Error family of whole-recording diarization.
class OfflineDiarizationError : public platform::Error {
 public:
  enum class Case {
    modelNotLoaded,
    invalidConfiguration,
    invalidBatchSize,
    processingFailed,
    exportFailed,
    noSpeechDetected,
  };

  static OfflineDiarizationError modelNotLoaded(const std::string& text);
  static OfflineDiarizationError invalidConfiguration(const std::string& text);
  static OfflineDiarizationError invalidBatchSize(const std::string& text);
  static OfflineDiarizationError processingFailed(const std::string& text);
  static OfflineDiarizationError exportFailed(const std::string& text);
  static OfflineDiarizationError noSpeechDetected();

  Case errorCase() const { return case_; }
  // The case's text ("" for noSpeechDetected).
  const std::string& payload() const { return payload_; }

 private:
  OfflineDiarizationError(Case c, std::string payload, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)),
        case_(c),
        payload_(std::move(payload)) {}
  Case case_;
  std::string payload_;
};

}  // namespace sonveil
