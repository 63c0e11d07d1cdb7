#pragma once

#include <memory>
#include <mutex>

#include "sonveil/vad/fsmn_vad_manager.h"
#include "sonveil/vad/voice_activity/voice_activity_detector.h"

namespace sonveil {

// The FSMN detector behind the engine-neutral interface. Its decision rules are fixed, so the
// configuration's threshold and segment settings are ignored; segment bounds are its 10 ms frame
// times in seconds. It scores whole recordings only, so it opens no live stream. Loading reports
// the hub's progress.
class FsmnVadAdapter final : public VoiceActivityDetector {
 public:
  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit FsmnVadAdapter(VoiceActivityConfig config = {});

  std::string_view engineName() const override { return "fsmn"; }
  bool isReady() const override;
  // The loaded manager; null before initialize().
  std::shared_ptr<FsmnVadManager> manager() const;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeechSegment> doDetectSpeech(std::span<const float> samples,
                                            const platform::CancellationToken& cancel) override;

  const VoiceActivityConfig config_;
  mutable std::mutex mutex_;
  std::shared_ptr<FsmnVadManager> manager_;
};

}  // namespace sonveil
