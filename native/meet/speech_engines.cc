#include "meet/speech_engines.h"

#include <mutex>

#include "platform/base/error.h"

namespace orvik::meet {
namespace {

// Stands in while the program is built without the speech package's engines: every model
// command fails with a plain reason instead of pretending to work.
class MissingEngines : public SpeechEngines {
 public:
  static platform::Error noVad() {
    return platform::Error("voice activity detection isn't available in this build",
                           platform::caseForm("notAvailable", "vad"));
  }
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override { throw noVad(); }
  std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() override { throw noVad(); }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override {
    throw platform::Error("speaker diarization isn't available in this build",
                          platform::caseForm("notAvailable", "diarization"));
  }
};

std::mutex& enginesLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<SpeechEngines>& installedEngines() {
  static std::shared_ptr<SpeechEngines> e;
  return e;
}

}  // namespace

SpeechEngines& speechEngines() {
  std::lock_guard lock(enginesLock());
  if (!installedEngines()) installedEngines() = std::make_shared<MissingEngines>();
  return *installedEngines();
}

void setSpeechEngines(std::shared_ptr<SpeechEngines> engines) {
  std::lock_guard lock(enginesLock());
  installedEngines() = std::move(engines);
}

}  // namespace orvik::meet
