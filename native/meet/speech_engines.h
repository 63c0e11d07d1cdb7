#pragma once

#include <memory>
#include <string>
#include <vector>

#include "meet/speech_model.h"
#include "platform/concurrency/cancellation.h"

namespace orvik::meet {

// What the one-shot commands need of the speech package: voice-activity segmentation and
// offline diarization. The program installs the package's engines; tests install their own.

struct SpeechSegment {
  double start = 0;  // seconds
  double end = 0;
};

struct SpeakerSegment {
  float start = 0;  // seconds, as the diarizer keeps them
  float end = 0;
  std::string speaker;
};

// A loaded voice-activity model.
class SpeechSegmenter {
 public:
  virtual ~SpeechSegmenter() = default;
  // Speech segments of 16 kHz mono samples with the recorder's segmentation settings
  // (min speech 0.3 s, min silence 0.6 s, max speech 25 s, padding 0.15 s). Throws.
  virtual std::vector<SpeechSegment> segmentSpeech(const std::vector<float>& samples) = 0;
};

// A diarizer whose models are in the cache and loaded.
class Diarizer {
 public:
  virtual ~Diarizer() = default;
  // Speaker segments of an audio file, in the result's order. Throws; `cancel` ends it early
  // with platform::CancellationError and nothing left behind.
  virtual std::vector<SpeakerSegment> process(const std::string& path, const platform::CancellationToken& cancel) = 0;
};

class SpeechEngines {
 public:
  virtual ~SpeechEngines() = default;
  // Loads the voice-activity model with its default settings, fetching it when missing. Throws.
  virtual std::unique_ptr<SpeechSegmenter> loadSegmenter() = 0;
  // The same model as a live detector for the piece runners. Throws.
  virtual std::shared_ptr<SpeechModel> loadSpeechModel() = 0;
  // Fetches (when missing) and loads the diarization models into the default models directory.
  // Throws.
  virtual std::unique_ptr<Diarizer> prepareDiarizer() = 0;
};

SpeechEngines& speechEngines();
void setSpeechEngines(std::shared_ptr<SpeechEngines> engines);

}  // namespace orvik::meet
