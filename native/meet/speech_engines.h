#pragma once

#include <memory>

#include "meet/speech_model.h"
#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"
#include "sonveil/vad/voice_activity/voice_activity_detector.h"

namespace orvik::meet {

// What the one-shot commands need of the speech package: voice-activity segmentation and
// offline diarization, through the package's task interfaces. The program installs the package's
// engines; tests install their own.
class SpeechEngines {
 public:
  virtual ~SpeechEngines() = default;
  // Loads the voice-activity model, fetching it when missing, with the recorder's segmentation
  // settings (min speech 0.3 s, min silence 0.6 s, max speech 25 s, padding 0.15 s). Throws.
  virtual std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() = 0;
  // The same engine and settings for the piece runners, which open one live stream per side on
  // it (the engine must stream). Throws.
  virtual std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() = 0;
  // Fetches (when missing) and loads the diarization models into the default models directory.
  // Throws. A cancelled diarization ends with platform::CancellationError, nothing left behind.
  virtual std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() = 0;
};

SpeechEngines& speechEngines();
void setSpeechEngines(std::shared_ptr<SpeechEngines> engines);

}  // namespace orvik::meet
