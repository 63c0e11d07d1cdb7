#include "sonveil/vad/silero_vad_adapter.h"

#include <string>
#include <utility>

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_recognition.h"

namespace sonveil {
namespace {

VadSegmentationConfig segmentationOf(const VoiceActivityConfig& config) {
  config.validate();
  VadSegmentationConfig s;
  s.minSpeechDuration = config.minSpeechSeconds.value_or(s.minSpeechDuration);
  s.minSilenceDuration = config.minSilenceSeconds.value_or(s.minSilenceDuration);
  s.maxSpeechDuration = config.maxSpeechSeconds.value_or(s.maxSpeechDuration);
  s.speechPadding = config.speechPaddingSeconds.value_or(s.speechPadding);
  return s;
}

// One live stream on the shared manager, with the stream state the manager's streaming call
// takes and gives back.
class SileroVadStream final : public VoiceActivityStream {
 public:
  SileroVadStream(std::shared_ptr<VadManager> manager, const VadSegmentationConfig& settings)
      : manager_(std::move(manager)), settings_(settings) {}

  std::optional<SpeechBoundary> process(std::span<const float> chunk) override {
    VadStreamResult result;
    try {
      result = manager_->processStreamingChunk(chunk, state_, settings_, false, 1);
    } catch (...) {
      state_.processedSamples += static_cast<std::int64_t>(chunk.size());
      throw;
    }
    state_ = std::move(result.state);
    if (!result.event) return std::nullopt;
    return SpeechBoundary{result.event->isStart() ? SpeechBoundary::Kind::speechStart : SpeechBoundary::Kind::speechEnd,
                          result.event->sampleIndex};
  }
  std::int64_t processedSamples() const override { return state_.processedSamples; }
  void reset() override { state_ = VadStreamState::initial(); }

 private:
  const std::shared_ptr<VadManager> manager_;
  const VadSegmentationConfig settings_;
  VadStreamState state_ = VadStreamState::initial();
};

}  // namespace

SileroVadAdapter::SileroVadAdapter(VoiceActivityConfig config)
    : config_(std::move(config)), segmentation_(segmentationOf(config_)) {}

bool SileroVadAdapter::isReady() const {
  const auto manager = this->manager();
  return manager && manager->isAvailable();
}

std::shared_ptr<VadManager> SileroVadAdapter::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

void SileroVadAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  VadConfig vad;
  vad.defaultThreshold = config_.threshold.value_or(vad.defaultThreshold);
  std::shared_ptr<VadManager> manager;
  if (config_.modelDirectory) {
    auto model = ModelLoader::openCompiledOrPackage(*config_.modelDirectory, std::string(ModelNames::VAD::sileroVad),
                                                    ModelLoader::configuration(vad.computeUnits));
    if (!model) throw VadError::modelLoadingFailed();
    manager = std::make_shared<VadManager>(vad, std::move(model));
  } else {
    manager = VadManager::create(vad, progress);
  }
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

std::vector<SpeechSegment> SileroVadAdapter::doDetectSpeech(std::span<const float> samples,
                                                            const platform::CancellationToken& cancel) {
  const auto manager = this->manager();
  if (!manager) throw VadError::notInitialized();
  cancel.checkCancelled();
  std::vector<SpeechSegment> out;
  for (const auto& s : manager->segmentSpeech(samples, segmentation_)) out.push_back({s.startTime, s.endTime});
  return out;
}

std::unique_ptr<VoiceActivityStream> SileroVadAdapter::doOpenStream() {
  auto manager = this->manager();
  if (!manager) throw VadError::notInitialized();
  return std::make_unique<SileroVadStream>(std::move(manager), segmentation_);
}

}  // namespace sonveil
