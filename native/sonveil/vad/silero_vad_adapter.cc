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

}  // namespace sonveil
