#pragma once

#include <memory>

#include "meet/speech_engines.h"

namespace orvik::meet {

// The speech package's engines behind the commands' seam, made through its factories: the Silero
// voice-activity engine with the recorder's settings over its defaults, and the offline diarizer
// with its default settings and models directory.
std::shared_ptr<SpeechEngines> makePackageEngines();

}  // namespace orvik::meet
