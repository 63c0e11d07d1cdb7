#include "sonveil/vad/fsmn_vad_adapter.h"

#include <utility>

#include "sonveil/vad/vad_error.h"

namespace sonveil {

FsmnVadAdapter::FsmnVadAdapter(VoiceActivityConfig config) : config_(std::move(config)) { config_.validate(); }

bool FsmnVadAdapter::isReady() const { return manager() != nullptr; }

std::shared_ptr<FsmnVadManager> FsmnVadAdapter::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

void FsmnVadAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  auto manager = std::make_shared<FsmnVadManager>(config_.modelDirectory ? FsmnVadModels::load(*config_.modelDirectory)
                                                                         : FsmnVadModels::downloadAndLoad(progress));
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

std::vector<SpeechSegment> FsmnVadAdapter::doDetectSpeech(std::span<const float> samples,
                                                          const platform::CancellationToken& cancel) {
  const auto manager = this->manager();
  if (!manager) throw VadError::notInitialized();
  cancel.checkCancelled();
  std::vector<SpeechSegment> out;
  for (const auto& s : manager->detect(samples)) {
    out.push_back({static_cast<double>(s.startMs) / 1000.0, static_cast<double>(s.endMs) / 1000.0});
  }
  return out;
}

}  // namespace sonveil
