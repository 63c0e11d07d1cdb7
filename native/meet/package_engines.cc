#include "meet/package_engines.h"

#include <string_view>

#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"
#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

namespace orvik::meet {
namespace {

constexpr std::string_view kVoiceActivityEngine = "silero";
constexpr std::string_view kDiarizationEngine = "offline";

// The recorder's voice-activity settings, for whole files and live sides alike; the engine's
// defaults for the rest (and for the threshold). A live stream uses the minimum silence and the
// padding; the piece rules keep their own limits.
sonveil::VoiceActivityConfig recorderSettings() {
  return {.minSpeechSeconds = 0.3, .minSilenceSeconds = 0.6, .maxSpeechSeconds = 25, .speechPaddingSeconds = 0.15};
}

std::unique_ptr<sonveil::VoiceActivityDetector> loadVoiceActivity() {
  auto detector = sonveil::VoiceActivityDetectorFactory::make(kVoiceActivityEngine, recorderSettings());
  detector->initialize();
  return detector;
}

class PackageEngines : public SpeechEngines {
 public:
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override { return loadVoiceActivity(); }
  std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() override { return loadVoiceActivity(); }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override {
    auto diarizer = sonveil::SpeakerDiarizerFactory::make(kDiarizationEngine);
    diarizer->initialize();
    return diarizer;
  }
};

}  // namespace

std::shared_ptr<SpeechEngines> makePackageEngines() { return std::make_shared<PackageEngines>(); }

}  // namespace orvik::meet
