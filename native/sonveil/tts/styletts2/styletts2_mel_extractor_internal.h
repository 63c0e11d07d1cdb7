#pragma once

// The helpers of StyleTTS2MelExtractor, for their tests; not part of the engine's interface.

#include "sonveil/tts/styletts2/styletts2_mel_extractor.h"

namespace sonveil {

struct StyleTTS2MelExtractorSteps {
  static constexpr auto& reflectPad = StyleTTS2MelExtractor::reflectPad;
};

}  // namespace sonveil
