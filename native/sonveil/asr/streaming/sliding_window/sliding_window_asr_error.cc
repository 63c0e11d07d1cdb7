#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"

namespace sonveil {

using platform::caseForm;

std::string audioSourceText(AudioSource source) {
  return source == AudioSource::microphone ? "microphone" : "system";
}

SlidingWindowAsrError SlidingWindowAsrError::streamAlreadyExists(AudioSource source) {
  const std::string text = audioSourceText(source);
  SlidingWindowAsrError error(Case::streamAlreadyExists, "A stream already exists for source: " + text,
                              "streamAlreadyExists(" + text + ")");
  error.source_ = source;
  return error;
}

SlidingWindowAsrError SlidingWindowAsrError::wrapping(Case c, const std::string& name, const std::string& prefix,
                                                      std::exception_ptr underlying) {
  const std::string text = platform::describe(underlying);
  SlidingWindowAsrError error(c, prefix + text, caseForm(name, text));
  error.underlying_ = std::move(underlying);
  return error;
}

SlidingWindowAsrError SlidingWindowAsrError::audioBufferProcessingFailed(std::exception_ptr underlying) {
  return wrapping(Case::audioBufferProcessingFailed, "audioBufferProcessingFailed", "Audio buffer processing failed: ",
                  std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::audioConversionFailed(std::exception_ptr underlying) {
  return wrapping(Case::audioConversionFailed, "audioConversionFailed", "Audio conversion failed: ",
                  std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::modelProcessingFailed(std::exception_ptr underlying) {
  return wrapping(Case::modelProcessingFailed, "modelProcessingFailed", "Model processing failed: ",
                  std::move(underlying));
}

SlidingWindowAsrError SlidingWindowAsrError::invalidConfiguration(const std::string& message) {
  return {Case::invalidConfiguration, "Invalid configuration: " + message, caseForm("invalidConfiguration", message)};
}

SlidingWindowAsrError SlidingWindowAsrError::modelsNotLoaded() {
  return {Case::modelsNotLoaded, "ASR models have not been loaded", "modelsNotLoaded"};
}

SlidingWindowAsrError SlidingWindowAsrError::bufferOverflow() {
  return {Case::bufferOverflow, "Audio buffer overflow occurred", "bufferOverflow"};
}

}  // namespace sonveil
