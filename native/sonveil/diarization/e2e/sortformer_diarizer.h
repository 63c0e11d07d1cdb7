#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/diarization/e2e/diarizer.h"
#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/diarization/e2e/sortformer_features.h"
#include "sonveil/diarization/e2e/sortformer_models.h"
#include "sonveil/diarization/e2e/sortformer_state_updater.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The live Sortformer diarizer: audio in as it arrives, one model call per chunk window on the
// speaker cache and FIFO, confirmed rows and a tentative tail into its timeline. One lock per
// diarizer serializes every operation (the model call included); the timeline's lock is taken
// inside it. Model loading runs outside the lock, which is taken only to install.
//
// The Diarizer-interface forms run with a token that is never cancelled; the forms that take a
// token check it before every window and stop with platform::CancellationError.
class SortformerDiarizer : public Diarizer {
 public:
  // The timeline gets the configuration's speaker count whatever `timelineConfig` says. A
  // configuration that fails validate() is refused (SortformerError::configurationError) before
  // anything is sized from it.
  SortformerDiarizer(SortformerConfig config, DiarizerTimelineConfig timelineConfig);

  // Loads the model (outside the lock), logs a geometry mismatch, installs it with a fresh
  // state and an empty timeline. A load failure changes nothing.
  void initialize(const std::filesystem::path& mainModelPath,
                  std::optional<coreml::MLComputeUnits> computeUnits = std::nullopt);
  void initialize(SortformerModels models);

  bool isAvailable() const override;
  std::int64_t numFramesProcessed() const override;
  std::optional<std::int64_t> targetSampleRate() const override { return config_.sampleRate; }
  std::optional<double> modelFrameHz() const override {
    return 1.0 / static_cast<double>(config_.frameDurationSeconds());
  }
  std::optional<std::int64_t> numSpeakers() const override { return config_.numSpeakers; }
  DiarizerTimelinePtr timeline() const override;
  const SortformerConfig& config() const { return config_; }
  // A copy of the speaker cache and FIFO.
  SortformerStreamingState state() const;

  // 16 kHz samples, never fails.
  void addAudio(std::span<const float> samples);
  // Resamples (before taking the lock) when the source rate differs from 16 kHz.
  void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) override;

  std::optional<DiarizerTimelineUpdate> process() override;
  std::optional<DiarizerTimelineUpdate> process(const platform::CancellationToken& cancel);
  std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                std::optional<double> sourceSampleRate) override;
  std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                                const platform::CancellationToken& cancel);
  std::optional<DiarizerTimelineUpdate> finalizeSession() override;
  std::optional<DiarizerTimelineUpdate> finalizeSession(const platform::CancellationToken& cancel);

  DiarizerTimelinePtr processComplete(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback) override;
  DiarizerTimelinePtr processComplete(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback, const platform::CancellationToken& cancel);
  DiarizerTimelinePtr processComplete(const std::filesystem::path& audioFile,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback) override;
  DiarizerTimelinePtr processComplete(const std::filesystem::path& audioFile,
                                      std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
                                      ProgressCallback progressCallback, const platform::CancellationToken& cancel);

  DiarizerSpeakerPtr enrollSpeaker(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                   std::optional<std::string> name, bool overwritingAssignedSpeakerName) override;
  DiarizerSpeakerPtr enrollSpeaker(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                   std::optional<std::string> name, bool overwritingAssignedSpeakerName,
                                   const platform::CancellationToken& cancel);

  // Fresh state, empty timeline and stream; the model stays.
  void reset() override;
  // Drops the model and all state; processing fails with notInitialized until initialized again.
  void cleanup() override;

  // Called under the lock after every completed window of the live runner (the argument is the
  // number of windows run since the stream start).
  void setWindowObserverForTesting(std::function<void(std::int64_t)> observer);

 private:
  // The windows one runner pass completed: their confirmed rows and the last one's tentative rows.
  struct Run {
    std::vector<float> confirmed;
    std::int64_t confirmedFrames = 0;
    std::vector<float> tentative;
    std::int64_t windows = 0;
  };

  std::vector<float> normalizeSamples(std::span<const float> samples, std::optional<double> sourceSampleRate) const;
  void validateConfigMatch(const SortformerModels& models) const;
  void installLocked(SortformerModels models);
  void resetBuffersLocked(bool keepingSpeakers);
  // False (with a warning once per stream) when the stream was finalized: the audio is dropped.
  bool addAudioLocked(std::span<const float> samples);
  // Runs every ready window; a window is consumed only once its call and update succeeded. The
  // first failure is returned (not thrown) so that the windows before it can still be delivered.
  std::exception_ptr runWindowsLocked(Run& run, const platform::CancellationToken& cancel);
  // One window through the model and the cache update.
  StreamingUpdateResult runWindowLocked(std::span<const float> mel, std::int64_t melLength, std::int64_t leftContext,
                                        std::int64_t rightContext);
  std::optional<DiarizerTimelineUpdate> deliverLocked(Run& run);
  std::optional<DiarizerTimelineUpdate> processLocked(const platform::CancellationToken& cancel);
  DiarizerTimelinePtr processCompleteLocked(std::span<const float> samples, std::optional<bool> keepingEnrolledSpeakers,
                                            bool finalizeOnCompletion, const ProgressCallback& progressCallback,
                                            const platform::CancellationToken& cancel);
  DiarizerSpeakerPtr enrollLocked(std::span<const float> samples, const std::string& namePart,
                                  const std::optional<std::string>& name, bool overwrite,
                                  const platform::CancellationToken& cancel);

  mutable std::mutex lock_;
  DiarizerTimelinePtr timeline_;
  SortformerStreamingState state_;
  std::int64_t numFramesProcessed_ = 0;
  bool finalized_ = false;
  const SortformerConfig config_;
  AppLogger logger_{"SortformerDiarizerPipeline"};
  SortformerStateUpdater stateUpdater_;
  std::optional<SortformerModels> models_;
  SortformerMelStream stream_;
  std::int64_t diarizerChunkIndex_ = 0;
  std::function<void(std::int64_t)> windowObserver_;
};

}  // namespace sonveil
