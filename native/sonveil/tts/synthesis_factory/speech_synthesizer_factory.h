#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Builds a synthesis engine from its name, for callers that pick the engine at run time. Each
// engine comes with its manager's default settings beyond the configuration's (default compute
// units and voice) and is not loaded: run initialize() before the first request, or let the
// engines that load on first use do it. Settings beyond the interface's are made by building the
// engine's manager and adapter directly.
struct SpeechSynthesizerFactory {
  // Every engine's name in the factory's order: "kokoro", "pocket", "styletts2", "supertonic3" ...
  static const std::vector<std::string_view>& engineNames();
  // Exact, case-sensitive match of a name above.
  static std::optional<TtsBackend> backend(std::string_view engineName);
  static std::string_view engineName(TtsBackend backend);

  // Throws std::invalid_argument naming the setting for a configuration out of range, and listing
  // the engine's variants for one it does not have.
  static std::unique_ptr<SpeechSynthesizer> make(TtsBackend backend, const SpeechSynthesizerConfig& config = {});
  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and as make(backend, config) does for the configuration.
  static std::unique_ptr<SpeechSynthesizer> make(std::string_view engineName,
                                                 const SpeechSynthesizerConfig& config = {});
};

}  // namespace sonveil
