#pragma once

// The file readers of PocketTtsConstantsLoader, for their fuzzers; not part of the engine's
// interface.

#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"

namespace sonveil {

struct PocketTtsConstantsLoaderSteps {
  static constexpr auto& parseSafetensors = PocketTtsConstantsLoader::parseSafetensors;
  static constexpr auto& loadVoiceSnapshot = PocketTtsConstantsLoader::loadVoiceSnapshot;
};

}  // namespace sonveil
