#include "sonveil/diarization/e2e/nemotron3_diarization_adapter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "sonveil/diarization/e2e/nemotron3_models.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

Nemotron3DiarizationAdapter::Nemotron3DiarizationAdapter(SpeakerDiarizerConfig config, Nemotron3Config engine)
    : config_(std::move(config)), engine_(std::move(engine)) {
  config_.validate();
  engine_.validate();
}

bool Nemotron3DiarizationAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return diarizer_.has_value();
}

void Nemotron3DiarizationAdapter::doInitialize(const ProgressHandler& progress,
                                               const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  // The whole-file Sortformer's units: the other model that takes whole recordings.
  const auto units = coreml::MLComputeUnits::cpuAndNeuralEngine;
  Nemotron3Models models = config_.modelDirectory
                               ? Nemotron3Models::load(engine_, *config_.modelDirectory, units)
                               : Nemotron3Models::loadFromHuggingFace(engine_, std::nullopt, units, progress, cancel);
  std::lock_guard lock(mutex_);
  if (!diarizer_) diarizer_.emplace(engine_, std::move(models));
}

std::vector<SpeakerSegment> Nemotron3DiarizationAdapter::doDiarize(std::span<const float> samples,
                                                                   const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  if (!diarizer_) throw DiarizerError::notInitialized();
  cancel.checkCancelled();
  const auto result = diarizer_->processComplete(samples);
  const double duration = static_cast<double>(samples.size()) / static_cast<double>(Nemotron3Config::sampleRate);
  std::vector<SpeakerSegment> out;
  for (const auto& s : Nemotron3Diarizer::segments(result.probabilities, result.frameCount,
                                                   Nemotron3Config::numSpeakers, kActivityThreshold,
                                                   Nemotron3Config::outputFrameSeconds(), 0.0f)) {
    // The last 10 ms frame may reach past the recording's end.
    out.push_back({"Speaker " + std::to_string(s.speakerIndex), s.startSeconds,
                   std::min<double>(s.endSeconds, duration)});
  }
  return out;
}

std::vector<SpeakerSegment> Nemotron3DiarizationAdapter::doDiarizeFile(const std::filesystem::path& file,
                                                                       const platform::CancellationToken& cancel) {
  if (!isReady()) throw DiarizerError::notInitialized();
  const std::vector<float> samples = AudioConverter().resampleAudioFile(file);
  return doDiarize(samples, cancel);
}

}  // namespace sonveil
