#pragma once

#include <memory>
#include <mutex>

#include "sonveil/vad/vad_manager.h"
#include "sonveil/vad/voice_activity/voice_activity_detector.h"

namespace sonveil {

// The speech-probability model (VadManager) behind the engine-neutral interface: offline
// segmentation and live streams with the configuration's threshold and segment settings over
// VadConfig's and VadSegmentationConfig's defaults (a stream uses the minimum silence and the
// padding). Each stream keeps its own VadStreamState; the manager serializes the streams' calls.
// Loading reports the hub's progress.
class SileroVadAdapter final : public VoiceActivityDetector {
 public:
  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit SileroVadAdapter(VoiceActivityConfig config = {});

  std::string_view engineName() const override { return "silero"; }
  bool isReady() const override;
  bool supportsStreaming() const override { return true; }
  // The loaded manager; null before initialize().
  std::shared_ptr<VadManager> manager() const;
  const VadSegmentationConfig& segmentation() const { return segmentation_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::vector<SpeechSegment> doDetectSpeech(std::span<const float> samples,
                                            const platform::CancellationToken& cancel) override;
  std::unique_ptr<VoiceActivityStream> doOpenStream() override;

  const VoiceActivityConfig config_;
  const VadSegmentationConfig segmentation_;
  mutable std::mutex mutex_;
  std::shared_ptr<VadManager> manager_;
};

}  // namespace sonveil
