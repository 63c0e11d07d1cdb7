#include "meet/package_engines.h"

#include "sonveil/diarization/offline/offline_diarization_adapter.h"
#include "sonveil/vad/silero_vad_adapter.h"
#include "sonveil/vad/vad_manager.h"

namespace orvik::meet {
namespace {

// The recorder's segmentation settings for the live sides. Whole files get the four that differ
// from the engine's defaults through the voice-activity settings (the others are the defaults).
sonveil::VadSegmentationConfig segmentationConfig(const StreamSettings& s) {
  sonveil::VadSegmentationConfig c;
  c.minSpeechDuration = s.minSpeechDuration;
  c.minSilenceDuration = s.minSilenceDuration;
  c.maxSpeechDuration = s.maxSpeechDuration;
  c.speechPadding = s.speechPadding;
  c.silenceThresholdForSplit = s.silenceThresholdForSplit;
  c.negativeThreshold = s.negativeThreshold;
  c.negativeThresholdOffset = s.negativeThresholdOffset;
  c.minSilenceAtMaxSpeech = s.minSilenceAtMaxSpeech;
  c.useMaxPossibleSilenceAtMaxSpeech = s.useMaxPossibleSilenceAtMaxSpeech;
  return c;
}

std::shared_ptr<sonveil::VadManager> loadVad() {
  return sonveil::VadManager::create(sonveil::VadConfig::defaultConfig());
}

// One side's live detector on the shared manager, which serializes the two sides' calls.
class Stream : public SpeechStream {
 public:
  Stream(std::shared_ptr<sonveil::VadManager> vad, sonveil::VadSegmentationConfig config)
      : vad_(std::move(vad)), config_(config) {}
  std::optional<SpeechEvent> process(const std::vector<float>& chunk) override {
    sonveil::VadStreamResult r;
    try {
      r = vad_->processStreamingChunk(chunk, state_, config_, false, 1);
    } catch (...) {
      // Unscored time still passes; the detector's decisions stay as they were.
      state_.processedSamples += static_cast<int64_t>(chunk.size());
      throw;
    }
    state_ = r.state;
    if (!r.event) return std::nullopt;
    return SpeechEvent{r.event->isStart() ? SpeechEvent::Kind::speechStart : SpeechEvent::Kind::speechEnd,
                       r.event->sampleIndex};
  }
  int64_t processedSamples() const override { return state_.processedSamples; }
  void reset() override { state_ = sonveil::VadStreamState::initial(); }

 private:
  std::shared_ptr<sonveil::VadManager> vad_;
  sonveil::VadSegmentationConfig config_;
  sonveil::VadStreamState state_ = sonveil::VadStreamState::initial();
};

class LiveModel : public SpeechModel {
 public:
  explicit LiveModel(std::shared_ptr<sonveil::VadManager> vad) : vad_(std::move(vad)) {}
  std::unique_ptr<SpeechStream> openStream(const StreamSettings& settings) override {
    return std::make_unique<Stream>(vad_, segmentationConfig(settings));
  }

 private:
  std::shared_ptr<sonveil::VadManager> vad_;
};

class PackageEngines : public SpeechEngines {
 public:
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override {
    const StreamSettings s;
    auto segmenter = std::make_unique<sonveil::SileroVadAdapter>(
        sonveil::VoiceActivityConfig{.minSpeechSeconds = s.minSpeechDuration,
                                     .minSilenceSeconds = s.minSilenceDuration,
                                     .maxSpeechSeconds = s.maxSpeechDuration,
                                     .speechPaddingSeconds = s.speechPadding});
    segmenter->initialize();
    return segmenter;
  }
  std::shared_ptr<SpeechModel> loadSpeechModel() override { return std::make_shared<LiveModel>(loadVad()); }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override {
    auto diarizer = std::make_unique<sonveil::OfflineDiarizationAdapter>();
    diarizer->initialize();
    return diarizer;
  }
};

}  // namespace

std::shared_ptr<SpeechEngines> makePackageEngines() { return std::make_shared<PackageEngines>(); }

}  // namespace orvik::meet
