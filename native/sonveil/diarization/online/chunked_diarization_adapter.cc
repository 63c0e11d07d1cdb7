#include "sonveil/diarization/online/chunked_diarization_adapter.h"

#include <string>
#include <utility>

#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

ChunkedDiarizationAdapter::ChunkedDiarizationAdapter(SpeakerDiarizerConfig config, DiarizerConfig engine)
    : config_(std::move(config)), manager_(engine) {
  config_.validate();
  manager_.validate();
}

bool ChunkedDiarizationAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return manager_.isAvailable();
}

void ChunkedDiarizationAdapter::doInitialize(const ProgressHandler& progress,
                                             const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  const auto& folder = config_.modelDirectory;
  DiarizerModels models = folder ? DiarizerModels::load(*folder / ModelNames::Diarizer::segmentationFile,
                                                        *folder / ModelNames::Diarizer::embeddingFile)
                                 : DiarizerModels::load(std::nullopt, std::nullopt, progress);
  std::lock_guard lock(mutex_);
  manager_.initialize(std::move(models));
}

std::vector<SpeakerSegment> ChunkedDiarizationAdapter::doDiarize(std::span<const float> samples,
                                                                 const platform::CancellationToken& cancel) {
  cancel.checkCancelled();
  std::lock_guard lock(mutex_);
  std::vector<SpeakerSegment> out;
  for (const auto& s : manager_.performCompleteDiarization(samples).segments) {
    out.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds});
  }
  return out;
}

std::vector<SpeakerSegment> ChunkedDiarizationAdapter::doDiarizeFile(const std::filesystem::path& file,
                                                                     const platform::CancellationToken& cancel) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(file);
  return doDiarize(samples, cancel);
}

}  // namespace sonveil
