#pragma once

#include <mutex>

#include "sonveil/diarization/online/diarizer_manager.h"
#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

namespace sonveil {

// The chunked diarizer (DiarizerManager) behind the engine-neutral interface, with the engine
// settings given (default DiarizerConfig::defaultConfig()). Its speaker database lives as long as
// the adapter, so a voice keeps its label from one call to the next. Speaker counts are ignored.
// A model folder of the configuration holds "pyannote_segmentation.mlmodelc" and
// "wespeaker_v2.mlmodelc"; without one the hub's copy is used. Refuses before initialize().
class ChunkedDiarizationAdapter final : public SpeakerDiarizer {
 public:
  // Throws std::invalid_argument for a configuration out of range, and the engine's
  // DiarizerError for engine settings DiarizerConfig::validate() refuses; loads nothing.
  explicit ChunkedDiarizationAdapter(SpeakerDiarizerConfig config = {},
                                     DiarizerConfig engine = DiarizerConfig::defaultConfig());

  std::string_view engineName() const override { return "chunked"; }
  bool isReady() const override;
  DiarizerManager& manager() { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarize(std::span<const float> samples,
                                        const platform::CancellationToken& cancel) override;
  std::vector<SpeakerSegment> doDiarizeFile(const std::filesystem::path& file,
                                            const platform::CancellationToken& cancel) override;

  const SpeakerDiarizerConfig config_;
  // The manager takes no lock of its own: one call at a time.
  mutable std::mutex mutex_;
  DiarizerManager manager_;
};

}  // namespace sonveil
