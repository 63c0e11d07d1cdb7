#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/diarization/e2e/nemotron3_diarizer.h"
#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

namespace sonveil {

// The Nemotron 3 diarizer behind the engine-neutral interface, with the engine settings given
// (default Nemotron3Config::offline(), the whole-recording model): the recording in one run, then
// every speaker's runs of frames with a probability above 0.5, labelled "Speaker <slot>" as the
// timeline diarizers label theirs, in order of their start (ties: lower slot first), none ending
// after the recording. A model folder of the configuration holds the model under its file name and
// the assets beside it; without one the hub's copy is used. The model has fixed slots, so speaker
// counts are ignored. Refuses before initialize() (DiarizerError::notInitialized).
class Nemotron3DiarizationAdapter final : public SpeakerDiarizer {
 public:
  static constexpr float kActivityThreshold = 0.5f;

  // Throws std::invalid_argument for a configuration out of range and Nemotron3Error for engine
  // settings the pipeline cannot run; loads nothing.
  explicit Nemotron3DiarizationAdapter(SpeakerDiarizerConfig config = {},
                                       Nemotron3Config engine = Nemotron3Config::offline());

  std::string_view engineName() const override { return "nemotron3"; }
  bool isReady() const override;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarize(std::span<const float> samples,
                                        const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarizeFile(const std::filesystem::path& file,
                                            const platform::CancellationToken& cancel) override;

  const SpeakerDiarizerConfig config_;
  const Nemotron3Config engine_;
  // The diarizer holds no lock of its own: one call at a time.
  mutable std::mutex mutex_;
  std::optional<Nemotron3Diarizer> diarizer_;
};

}  // namespace sonveil
