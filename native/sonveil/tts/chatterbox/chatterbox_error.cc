#include "sonveil/tts/chatterbox/chatterbox_error.h"

#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/chatterbox/chatterbox_constants.h"

namespace sonveil {
namespace {

// Names the text front end of this engine inside the unsupported-language text.
constexpr const char* kFrontEndWord = "grapheme";

}  // namespace

ChatterboxError ChatterboxError::tooLong(Case c, const char* name, int64_t tokens, int64_t max, std::string text) {
  ChatterboxError e(c, Kind::invalidInput, std::move(text),
                    std::string(name) + "(tokens: " + std::to_string(tokens) + ", max: " + std::to_string(max) + ")");
  e.tokens_ = tokens;
  e.max_ = max;
  return e;
}

ChatterboxError ChatterboxError::modelNotFound(const std::string& message) {
  return withText(Case::modelNotFound, Kind::modelNotFound, "modelNotFound", "Chatterbox model not found: ", message);
}

ChatterboxError ChatterboxError::malformedAsset(const std::string& message) {
  return withText(Case::malformedAsset, Kind::modelLoadFailed, "malformedAsset", "Chatterbox asset is malformed: ",
                  message);
}

ChatterboxError ChatterboxError::unsupportedLanguage(const std::string& code) {
  std::string supported;
  for (const auto& c : ChatterboxConstants::supportedLanguages()) {  // std::set: ascending
    if (!supported.empty()) supported += ", ";
    supported += c;
  }
  std::string text = "Chatterbox language '" + code + "' is not supported by the " + kFrontEndWord +
                     " frontend yet (needs language-specific text preprocessing). Supported: " + supported;
  return ChatterboxError(Case::unsupportedLanguage, Kind::invalidInput, std::move(text),
                         platform::caseForm("unsupportedLanguage", code), code);
}

ChatterboxError ChatterboxError::textTooLong(int64_t tokens, int64_t max) {
  return tooLong(Case::textTooLong, "textTooLong", tokens, max,
                 "Text tokenizes to " + std::to_string(tokens) + " BPE tokens but the usable budget is " +
                     std::to_string(max) + " (the prefill window minus the voice's conditioning); split the text");
}

ChatterboxError ChatterboxError::generationTooLong(int64_t tokens, int64_t max) {
  return tooLong(Case::generationTooLong, "generationTooLong", tokens, max,
                 "Generated " + std::to_string(tokens) + " speech tokens but the usable budget is " +
                     std::to_string(max) + " \u2248 " + decimalText(static_cast<double>(max) / 25.0, 1) +
                     " s of audio (the flow bucket minus the voice's prompt tokens); split the text "
                     "or load ChatterboxNanoOutputCapacity.extended (Nano only)");
}

ChatterboxError ChatterboxError::processingFailed(const std::string& message) {
  return withText(Case::processingFailed, Kind::inferenceFailed, "processingFailed", "Chatterbox synthesis failed: ",
                  message);
}

}  // namespace sonveil
