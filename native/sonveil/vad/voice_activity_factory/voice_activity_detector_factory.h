#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "sonveil/vad/voice_activity/voice_activity_detector.h"

namespace sonveil {

// Builds a voice-activity engine from its name, for callers that pick the engine at run time.
// The engine is not loaded: run initialize() before the first request.
struct VoiceActivityDetectorFactory {
  // "silero" (VadManager), "fsmn" (FsmnVadManager).
  static const std::array<std::string_view, 2>& engineNames();

  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and naming the setting for a configuration out of range.
  static std::unique_ptr<VoiceActivityDetector> make(std::string_view engineName,
                                                     const VoiceActivityConfig& config = {});
};

}  // namespace sonveil
