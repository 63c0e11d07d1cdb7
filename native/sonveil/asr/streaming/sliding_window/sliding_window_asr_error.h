#pragma once

#include <exception>
#include <optional>
#include <string>

#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// "microphone" or "system".
std::string audioSourceText(AudioSource source);

enum class SlidingWindowAsrErrorCase {
  streamAlreadyExists,
  audioBufferProcessingFailed,
  audioConversionFailed,
  modelProcessingFailed,
  invalidConfiguration,
  modelsNotLoaded,
  bufferOverflow,
};

// Errors of the sliding-window engine and its sessions.
class SlidingWindowAsrError : public EngineErrorOf<SlidingWindowAsrError, SlidingWindowAsrErrorCase> {
 public:
  static SlidingWindowAsrError streamAlreadyExists(AudioSource source);
  // The wrapping cases keep the underlying error; their text ends with its description.
  static SlidingWindowAsrError audioBufferProcessingFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError audioConversionFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError modelProcessingFailed(std::exception_ptr underlying);
  static SlidingWindowAsrError invalidConfiguration(const std::string& message);
  static SlidingWindowAsrError modelsNotLoaded();
  static SlidingWindowAsrError bufferOverflow();

  // The wrapped error, for the three wrapping cases.
  const std::exception_ptr& underlying() const { return cause(); }
  std::optional<AudioSource> source() const { return source_; }

 private:
  using EngineErrorOf::EngineErrorOf;

  std::optional<AudioSource> source_;
};

}  // namespace sonveil
