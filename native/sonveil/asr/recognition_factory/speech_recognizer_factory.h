#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// Builds an offline recognizer from its name, for callers that pick the engine at run time. Each
// engine comes with its manager's default settings and is not loaded: run initialize() before the
// first request. Settings beyond the interface's are made by building the engine's manager.
struct SpeechRecognizerFactory {
  // "parakeet" (AsrManager), "paraformer", "canary", "sensevoice", "cohere" (CoherePipeline).
  static const std::array<std::string_view, 5>& engineNames();

  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and for a setting out of range or unknown to the engine (its
  // variants and languages are listed).
  static std::unique_ptr<SpeechRecognizer> make(std::string_view engineName, const SpeechRecognizerConfig& config = {});
};

}  // namespace sonveil
