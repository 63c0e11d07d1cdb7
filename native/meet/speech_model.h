#pragma once

#include <exception>
#include <future>
#include <memory>

#include "sonveil/vad/voice_activity/voice_activity_detector.h"

namespace orvik::meet {

// The one-time load of the live speech detector that every runner of a recording awaits: one
// loaded voice-activity engine, made with the recorder's settings, shared by both sides, each
// side opening a stream of its own on it. It yields the engine or throws the load's error.
using SpeechModelLoad = std::shared_future<std::shared_ptr<sonveil::VoiceActivityDetector>>;

// A load that has already finished, for callers that hold a model (or a failure).
SpeechModelLoad readySpeechModel(std::shared_ptr<sonveil::VoiceActivityDetector> model);
SpeechModelLoad failedSpeechModel(std::exception_ptr error);

}  // namespace orvik::meet
