#pragma once

#include <memory>

#include "meet/speech_engines.h"

namespace orvik::meet {

// The speech package's engines behind the commands' seam: the voice-activity manager with its
// default settings and the offline diarizer with its default settings and models directory.
std::shared_ptr<SpeechEngines> makePackageEngines();

}  // namespace orvik::meet
