#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// "microphone" or "system".
std::string audioSourceText(AudioSource source);

// Errors of the sliding-window engine and its sessions.
class SlidingWindowAsrError : public platform::Error {
 public:
  enum class Case {
    streamAlreadyExists,
    audioBufferProcessingFailed,
    audioConversionFailed,
    modelProcessingFailed,
    invalidConfiguration,
    modelsNotLoaded,
    bufferOverflow,
  };

  static SlidingWindowAsrError streamAlreadyExists(AudioSource source);
  // The wrapping cases keep the underlying error; their text ends with its description.
  static SlidingWindowAsrError audioBufferProcessingFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError audioConversionFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError modelProcessingFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError invalidConfiguration(const std::string& message);
  static SlidingWindowAsrError modelsNotLoaded();
  static SlidingWindowAsrError bufferOverflow();

  Case errorCase() const { return case_; }
  // The wrapped error, for the three wrapping cases.
  const std::exception_ptr& underlying() const { return underlying_; }
  std::optional<AudioSource> source() const { return source_; }

 private:
  SlidingWindowAsrError(Case c, std::string description, std::string fullForm)
      : platform::Error(std::move(description), std::move(fullForm)), case_(c) {}
  static SlidingWindowAsrError wrapping(Case c, const std::string& name, const std::string& prefix,
                                        std::exception_ptr underlying);

  Case case_;
  std::exception_ptr underlying_;
  std::optional<AudioSource> source_;
};

}  // namespace sonveil
