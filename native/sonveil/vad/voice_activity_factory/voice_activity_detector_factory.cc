#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

#include <stdexcept>
#include <string>

#include "sonveil/vad/fsmn_vad_adapter.h"
#include "sonveil/vad/silero_vad_adapter.h"

namespace sonveil {

const std::array<std::string_view, 2>& VoiceActivityDetectorFactory::engineNames() {
  static constexpr std::array<std::string_view, 2> names{"silero", "fsmn"};
  return names;
}

std::unique_ptr<VoiceActivityDetector> VoiceActivityDetectorFactory::make(std::string_view engineName,
                                                                          const VoiceActivityConfig& config) {
  if (engineName == "silero") return std::make_unique<SileroVadAdapter>(config);
  if (engineName == "fsmn") return std::make_unique<FsmnVadAdapter>(config);
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown voice activity engine \"" + std::string(engineName) + "\" (known: " + known +
                              ")");
}

}  // namespace sonveil
