#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"

namespace sonveil {

std::string audioSourceText(AudioSource source) {
  return source == AudioSource::microphone ? "microphone" : "system";
}

SlidingWindowAsrError SlidingWindowAsrError::streamAlreadyExists(AudioSource source) {
  const std::string text = audioSourceText(source);
  SlidingWindowAsrError error(Case::streamAlreadyExists, Kind::invalidInput,
                              "A stream already exists for source: " + text, "streamAlreadyExists(" + text + ")");
  error.source_ = source;
  return error;
}

SlidingWindowAsrError SlidingWindowAsrError::audioBufferProcessingFailed(std::exception_ptr underlying) {
  return wrapping(Case::audioBufferProcessingFailed, Kind::inferenceFailed, "audioBufferProcessingFailed",
                  "Audio buffer processing failed: ", std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::audioConversionFailed(std::exception_ptr underlying) {
  return wrapping(Case::audioConversionFailed, Kind::invalidInput, "audioConversionFailed",
                  "Audio conversion failed: ", std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::modelProcessingFailed(std::exception_ptr underlying) {
  return wrapping(Case::modelProcessingFailed, Kind::inferenceFailed, "modelProcessingFailed",
                  "Model processing failed: ", std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::invalidConfiguration(const std::string& message) {
  return withText(Case::invalidConfiguration, Kind::invalidConfiguration, "invalidConfiguration",
                  "Invalid configuration: ", message);
}

SlidingWindowAsrError SlidingWindowAsrError::modelsNotLoaded() {
  return bare(Case::modelsNotLoaded, Kind::notInitialized, "modelsNotLoaded", "ASR models have not been loaded");
}

SlidingWindowAsrError SlidingWindowAsrError::bufferOverflow() {
  return bare(Case::bufferOverflow, Kind::invalidInput, "bufferOverflow", "Audio buffer overflow occurred");
}

}  // namespace sonveil
