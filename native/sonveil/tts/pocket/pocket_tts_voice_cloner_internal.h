#pragma once

// The steps of PocketTtsVoiceCloner, for their tests; not part of the engine's interface.

#include "sonveil/tts/pocket/pocket_tts_voice_cloner.h"

namespace sonveil {

struct PocketTtsVoiceClonerSteps {
  static constexpr auto& loadAudio = PocketTtsVoiceCloner::loadAudio;
  static constexpr auto& reproject = PocketTtsVoiceCloner::reproject;
};

}  // namespace sonveil
