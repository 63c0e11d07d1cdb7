#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sonveil/diarization/common/diarization_result.h"
#include "sonveil/diarization/offline/offline_diarizer_config.h"
#include "sonveil/diarization/offline/offline_segmentation_processor.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Turns per-window speaker weights and the slot-to-cluster table into timed speaker segments
// on one global frame grid. Never throws.
class OfflineReconstruction {
 public:
  // Embedding of the audio in [start, end) seconds, or nothing when it cannot be computed.
  using SpanEmbedder = std::function<std::optional<std::vector<float>>(double, double)>;

  struct Accumulator {
    double start = 0;
    double end = 0;
    double scoreSum = 0;
    int64_t frameCount = 0;
  };

  explicit OfflineReconstruction(OfflineDiarizerConfig config)
      : config(std::move(config)), logger(AppLogger("OfflineReconstruction")) {}
  OfflineReconstruction(OfflineDiarizerConfig config, AppLogger logger)
      : config(std::move(config)), logger(std::move(logger)) {}

  OfflineDiarizerConfig config;
  AppLogger logger;

  // Sorted by start time. `hardClusters[chunk][slot]` is a centroid index; anything outside
  // 0 ..< max(centroids, 1) is ignored.
  std::vector<TimedSpeakerSegment> buildSegments(const SegmentationOutput& segmentation,
                                                 const std::vector<std::vector<int>>& hardClusters,
                                                 const std::vector<std::vector<double>>& centroids,
                                                 const SpanEmbedder& spanEmbedder = nullptr) const;

  // Speaker id → mean embedding of its segments.
  std::map<std::string, std::vector<float>> buildSpeakerDatabase(
      const std::vector<TimedSpeakerSegment>& segments) const;

 private:
  friend struct OfflineReconstructionSteps;  // the steps' tests (offline_reconstruction_internal.h)

  std::vector<TimedSpeakerSegment> mergeSegments(const std::vector<TimedSpeakerSegment>& segments,
                                                 double gapThreshold) const;
  std::vector<TimedSpeakerSegment> sanitize(std::vector<TimedSpeakerSegment> segments) const;
  std::vector<TimedSpeakerSegment> excludeOverlaps(
      const std::vector<TimedSpeakerSegment>& segments) const;

  void applyZeroVoteReembed(std::vector<std::vector<int>>& perFrameClusters,
                            const std::vector<int>& speakerCountPerFrame,
                            const std::vector<std::vector<double>>& activationSums,
                            double frameDuration,
                            const std::vector<std::vector<double>>& centroids,
                            const SpanEmbedder& spanEmbedder) const;
  static void appendSegment(int cluster, const Accumulator& accumulator, double endTime,
                            const std::vector<std::vector<double>>& centroids,
                            std::vector<TimedSpeakerSegment>& output);
};

// Stretches where one speaker talks but no cluster claims the frames.
struct ZeroVoteReembedder {
  struct Assignment {
    int index = 0;
    std::vector<double> similarities;
  };

  // Half-open frame ranges [first, end) of at least `minDurationSeconds`.
  static std::vector<std::pair<int64_t, int64_t>> detectRuns(
      const std::vector<int>& speakerCountPerFrame,
      const std::vector<std::vector<double>>& activationSums, double frameDuration,
      double minDurationSeconds);

  // The centroid of highest cosine; absent for unusable input.
  static std::optional<Assignment> assignment(const std::vector<double>& embedding,
                                              const std::vector<std::vector<double>>& centroids);
};

}  // namespace sonveil
