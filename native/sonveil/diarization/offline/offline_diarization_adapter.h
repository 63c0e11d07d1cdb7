#pragma once

#include "sonveil/diarization/offline/offline_diarizer_manager.h"
#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

namespace sonveil {

// Whole-recording diarization (OfflineDiarizerManager) behind the engine-neutral interface. The
// configuration's speaker counts, when given, replace the engine settings' clustering counts. A
// model folder of the configuration is read as it is (models and "plda-parameters.json" in it);
// without one the manager prepares its default folder (download, one purge-and-retry). Loads on
// first use; reports no progress.
class OfflineDiarizationAdapter final : public SpeakerDiarizer {
 public:
  // Throws std::invalid_argument for the interface's settings and OfflineDiarizationError for the
  // engine's, before anything loads.
  explicit OfflineDiarizationAdapter(SpeakerDiarizerConfig config = {},
                                     OfflineDiarizerConfig engine = OfflineDiarizerConfig::defaults());

  std::string_view engineName() const override { return "offline"; }
  bool isReady() const override { return manager_.models().has_value(); }
  OfflineDiarizerManager& manager() { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarize(std::span<const float> samples,
                                        const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarizeFile(const std::filesystem::path& file,
                                            const platform::CancellationToken& cancel) override;

  const SpeakerDiarizerConfig config_;
  OfflineDiarizerManager manager_;
};

}  // namespace sonveil
