#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_system.h"

namespace platform::audio {

// The PulseAudio backend (also serves PipeWire's Pulse server). Microphones are the sources
// that do not monitor a sink; the tap records the monitor of the host sink. `server` names the
// daemon (as PULSE_SERVER would); none uses the client's usual lookup. Never autospawns.
std::unique_ptr<AudioSystem> makePulseAudioSystem(std::optional<std::string> server = std::nullopt,
                                                  std::string clientName = "orvik-meet");

}  // namespace platform::audio
