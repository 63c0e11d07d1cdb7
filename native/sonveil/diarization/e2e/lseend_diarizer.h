#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "sonveil/diarization/e2e/diarizer.h"
#include "sonveil/diarization/e2e/lseend_features.h"
#include "sonveil/diarization/e2e/lseend_model.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The LS-EEND diarizer: audio through the feature provider, one model step per chunk on the
// recurrent state, every reported frame into the timeline as finalized rows. It holds no lock
// of its own: callers make one call at a time (the provider, model and timeline lock
// themselves, and the diarizer never holds two of those locks at once).
class LSEENDDiarizer : public Diarizer {
 public:
  // Without a configuration: DiarizerTimelineConfig::defaults(1, 0.1). A model, once
  // installed, sets its speaker count and frame duration.
  explicit LSEENDDiarizer(std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);
  LSEENDDiarizer(std::shared_ptr<LSEENDModel> model, std::optional<DiarizerTimelineConfig> timelineConfig);
  // Fetches the model (CPU only) from the default cache and installs it.
  static std::unique_ptr<LSEENDDiarizer> fromHub(ModelNames::LSEEND::Variant variant,
                                                 ModelNames::LSEEND::StepSize stepSize,
                                                 std::optional<DiarizerTimelineConfig> timelineConfig,
                                                 const platform::CancellationToken& cancel = {});

  // Installs a model with a fresh provider and timeline; nothing changes when the provider
  // cannot be built.
  void initialize(std::shared_ptr<LSEENDModel> model);
  void initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                  const std::optional<std::filesystem::path>& cacheDirectory, coreml::MLComputeUnits computeUnits,
                  ProgressHandler progressHandler = nullptr, const platform::CancellationToken& cancel = {});

  bool isAvailable() const override { return isAvailable_; }
  std::int64_t numFramesProcessed() const override { return timeline_->numFinalizedFrames(); }
  std::optional<std::int64_t> targetSampleRate() const override { return targetSampleRate_; }
  std::optional<double> modelFrameHz() const override { return modelFrameHz_; }
  std::optional<std::int64_t> numSpeakers() const override { return numSpeakers_; }
  DiarizerTimelinePtr timeline() const override { return timeline_; }
  void setTimeline(DiarizerTimelinePtr timeline) { timeline_ = std::move(timeline); }

  void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) override;
  std::optional<DiarizerTimelineUpdate> process() override;
  std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                std::optional<double> sourceSampleRate) override;
  DiarizerTimelinePtr processComplete(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback) override;
  DiarizerTimelinePtr processComplete(const std::filesystem::path& audioFile,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback) override;
  void reset() override;
  void cleanup() override;
  DiarizerSpeakerPtr enrollSpeaker(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                   std::optional<std::string> name, bool overwritingAssignedSpeakerName) override;
  std::optional<DiarizerTimelineUpdate> finalizeSession() override;

  const std::shared_ptr<LSEENDModel>& model() const { return model_; }
  LSEENDFeatureProvider* session() const { return session_.get(); }
  std::int64_t framesFedToModel() const { return framesFedToModel_; }
  bool finalized() const { return finalized_; }
  const DiarizerTimelineConfig& timelineConfig() const { return timelineConfig_; }

 private:
  void install(std::shared_ptr<LSEENDModel> model, std::unique_ptr<LSEENDFeatureProvider> provider);
  std::int64_t samplesPerChunk() const;
  std::optional<DiarizerTimelineUpdate> flush(bool recordFrames, const ProgressCallback& progressCallback);
  void flush(bool recordFrames, bool finalizeOnCompletion, const ProgressCallback& progressCallback);
  void prepareCompleteRun(std::optional<bool> keepingEnrolledSpeakers);

  std::shared_ptr<LSEENDModel> model_;
  std::unique_ptr<LSEENDFeatureProvider> session_;
  DiarizerTimelinePtr timeline_;
  bool isAvailable_ = false;
  std::optional<std::int64_t> targetSampleRate_;
  std::optional<double> modelFrameHz_;
  std::optional<std::int64_t> numSpeakers_;
  std::int64_t framesFedToModel_ = 0;
  DiarizerTimelineConfig timelineConfig_;
  bool finalized_ = false;
  AppLogger logger_{"LSEENDDiarizer"};
};

}  // namespace sonveil
