#include "sonveil/tts/chatterbox/chatterbox_error.h"

#include <cstdio>

#include "sonveil/tts/chatterbox/chatterbox_constants.h"

namespace sonveil {
namespace {

// Names the text front end of this engine inside the unsupported-language text.
constexpr const char* kFrontEndWord = "grapheme";

std::string countsForm(const char* name, int64_t tokens, int64_t max) {
  return std::string(name) + "(tokens: " + std::to_string(tokens) + ", max: " + std::to_string(max) + ")";
}

}  // namespace

ChatterboxError ChatterboxError::downloadFailed(const std::string& message) {
  return {Case::downloadFailed, message, 0, 0, "Chatterbox download failed: " + message,
          platform::caseForm("downloadFailed", message)};
}

ChatterboxError ChatterboxError::modelNotFound(const std::string& message) {
  return {Case::modelNotFound, message, 0, 0, "Chatterbox model not found: " + message,
          platform::caseForm("modelNotFound", message)};
}

ChatterboxError ChatterboxError::malformedAsset(const std::string& message) {
  return {Case::malformedAsset, message, 0, 0, "Chatterbox asset is malformed: " + message,
          platform::caseForm("malformedAsset", message)};
}

ChatterboxError ChatterboxError::unsupportedLanguage(const std::string& code) {
  std::string supported;
  for (const auto& c : ChatterboxConstants::supportedLanguages()) {  // std::set: ascending
    if (!supported.empty()) supported += ", ";
    supported += c;
  }
  std::string text = "Chatterbox language '" + code + "' is not supported by the " + kFrontEndWord +
                     " frontend yet (needs language-specific text preprocessing). Supported: " + supported;
  return {Case::unsupportedLanguage, code, 0, 0, std::move(text), platform::caseForm("unsupportedLanguage", code)};
}

ChatterboxError ChatterboxError::textTooLong(int64_t tokens, int64_t max) {
  std::string text = "Text tokenizes to " + std::to_string(tokens) + " BPE tokens but the usable budget is " +
                     std::to_string(max) + " (the prefill window minus the voice's conditioning); split the text";
  return {Case::textTooLong, {}, tokens, max, std::move(text), countsForm("textTooLong", tokens, max)};
}

ChatterboxError ChatterboxError::generationTooLong(int64_t tokens, int64_t max) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(max) / 25.0);
  std::string text = "Generated " + std::to_string(tokens) + " speech tokens but the usable budget is " +
                     std::to_string(max) + " \u2248 " + seconds +
                     " s of audio (the flow bucket minus the voice's prompt tokens); split the text "
                     "or load ChatterboxNanoOutputCapacity.extended (Nano only)";
  return {Case::generationTooLong, {}, tokens, max, std::move(text), countsForm("generationTooLong", tokens, max)};
}

ChatterboxError ChatterboxError::processingFailed(const std::string& message) {
  return {Case::processingFailed, message, 0, 0, "Chatterbox synthesis failed: " + message,
          platform::caseForm("processingFailed", message)};
}

}  // namespace sonveil
