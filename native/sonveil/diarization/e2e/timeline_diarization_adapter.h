#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sonveil/diarization/e2e/diarizer.h"
#include "sonveil/diarization/e2e/diarizer_timeline.h"
#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

namespace sonveil {

// The end-to-end diarizers, which fill a DiarizerTimeline, behind the engine-neutral interface:
// the whole recording in one run with the timeline finalized, then every speaker's segments in
// order of their start (ties: lower slot first), labelled as the timeline's speakers describe
// themselves ("Speaker 0", or an enrolled name). The models are fixed to their slots, so speaker
// counts are ignored. Refuses before initialize() (DiarizerError::notInitialized). The live
// engines (Sortformer, LS-EEND) also stream: each stream is a diarizer of its own on the loaded
// model, fed as it comes and finalized at its end.
class TimelineDiarizationAdapter final : public SpeakerDiarizer {
 public:
  // What a loaded engine does with a whole recording (samples at 16 kHz, or a file), and for the
  // live ones a fresh diarizer on the loaded model for each stream.
  struct Engine {
    std::function<DiarizerTimelinePtr(std::span<const float>, const platform::CancellationToken&)> samples;
    std::function<DiarizerTimelinePtr(const std::filesystem::path&, const platform::CancellationToken&)> file;
    std::function<std::unique_ptr<Diarizer>()> live = nullptr;
  };
  // Loads the engine from the configuration's model folder, or from the hub without one.
  using Loader = std::function<Engine(const std::optional<std::filesystem::path>& folder, const ProgressHandler&,
                                      const platform::CancellationToken&)>;

  // The engines with their default settings. A model folder holds the model under its hub path:
  // - "sortformer": the live Sortformer (SortformerConfig::defaults()), fed the whole recording;
  // - "sortformer-offline": the whole-file Sortformer (OfflineSortformerConfig::offlineV2_1());
  // - "lseend": LS-EEND, the default variant at the default step, on the CPU.
  // Throw std::invalid_argument for a configuration out of range; load nothing.
  static std::unique_ptr<TimelineDiarizationAdapter> sortformer(SpeakerDiarizerConfig config = {});
  static std::unique_ptr<TimelineDiarizationAdapter> offlineSortformer(SpeakerDiarizerConfig config = {});
  static std::unique_ptr<TimelineDiarizationAdapter> lseend(SpeakerDiarizerConfig config = {});

  // `streams`: the loaded engine has a `live` diarizer.
  TimelineDiarizationAdapter(std::string engineName, SpeakerDiarizerConfig config, Loader load, bool streams = false);

  std::string_view engineName() const override { return engineName_; }
  bool isReady() const override;
  bool supportsStreaming() const override { return streams_; }

  // Every speaker's finalized and tentative segments, as described above.
  static std::vector<SpeakerSegment> segmentsOf(const DiarizerTimeline& timeline);

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarize(std::span<const float> samples,
                                        const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarizeFile(const std::filesystem::path& file,
                                            const platform::CancellationToken& cancel) override;
  std::unique_ptr<SpeakerDiarizationStream> doOpenStream() override;
  Engine loaded() const;

  const std::string engineName_;
  const SpeakerDiarizerConfig config_;
  const Loader load_;
  const bool streams_;
  mutable std::mutex mutex_;
  std::optional<Engine> engine_;
};

}  // namespace sonveil
