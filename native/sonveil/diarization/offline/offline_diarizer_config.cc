#include "sonveil/diarization/offline/offline_diarizer_config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/number_format.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"

namespace sonveil {
namespace {

// Truncates toward zero; a value that is not finite or outside the 64-bit range is a
// programming error (callers validate first).
int64_t truncatedOrAbort(double value, const char* what) {
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
    std::fprintf(stderr, "OfflineDiarizerConfig: %s is not representable\n", what);
    std::abort();
  }
  return static_cast<int64_t>(value);
}

std::string text(double v) { return platform::formatShortest(v); }
std::string text(float v) { return platform::formatShortest(v); }

}  // namespace

OfflineDiarizerConfig OfflineDiarizerConfig::fromFlat(const Flat& f) {
  OfflineDiarizerConfig c;
  c.segmentation = {f.windowDuration,           f.sampleRate,
                    f.segmentationMinDurationOn, f.segmentationMinDurationOff,
                    f.segmentationStepRatio,     f.speechOnsetThreshold,
                    f.speechOffsetThreshold};
  c.embedding = {f.embeddingBatchSize, f.embeddingExcludeOverlap, f.minSegmentDuration,
                 f.embeddingSkipStrategy};
  c.clustering = {f.clusteringThreshold, f.Fa, f.Fb, std::nullopt, std::nullopt, std::nullopt,
                  true};
  c.vbx = {f.maxVBxIterations, f.convergenceTolerance};
  c.postProcessing = {f.minGapDuration, f.exclusiveSegments};
  c.zeroVoteReembed = ZeroVoteReembed::disabled();
  c.exportSettings = {f.embeddingExportPath};
  c.exposeChunkEmbeddings = false;
  return c;
}

int64_t OfflineDiarizerConfig::samplesPerWindow() const {
  return truncatedOrAbort(
      segmentation.windowDurationSeconds * static_cast<double>(segmentation.sampleRate),
      "samplesPerWindow");
}

int64_t OfflineDiarizerConfig::samplesPerStep() const {
  int64_t step = truncatedOrAbort(segmentation.stepRatio * static_cast<double>(samplesPerWindow()),
                                  "samplesPerStep");
  return step < 1 ? 1 : step;
}

void OfflineDiarizerConfig::validate() const {
  using E = OfflineDiarizationError;
  const auto& s = segmentation;
  // Every condition is written so that NaN fails it.
  if (!(clustering.threshold > 0 && clustering.threshold <= 2)) {
    throw E::invalidConfiguration("clustering.threshold must be within (0, 2], got " +
                                  text(clustering.threshold));
  }
  if (!(clustering.warmStartFa > 0 && clustering.warmStartFb > 0)) {
    throw E::invalidConfiguration("clustering warm-start Fa/Fb must be positive (Fa=" +
                                  text(clustering.warmStartFa) +
                                  ", Fb=" + text(clustering.warmStartFb) + ")");
  }
  if (!(s.windowDurationSeconds > 0)) {
    throw E::invalidConfiguration("segmentation.windowDurationSeconds must be positive, got " +
                                  text(s.windowDurationSeconds));
  }
  if (!(s.sampleRate >= 1)) throw E::invalidConfiguration("sampleRate must be positive");
  if (!(s.stepRatio > 0 && s.stepRatio <= 1)) {
    throw E::invalidConfiguration("segmentation.stepRatio must be within (0, 1], got " +
                                  text(s.stepRatio));
  }
  if (!(embedding.batchSize >= 1)) throw E::invalidBatchSize("embeddingBatchSize must be > 0");
  if (!(embedding.batchSize <= 32)) {
    throw E::invalidBatchSize("embeddingBatchSize must be <= 32 to fit PLDA batch limits");
  }
  if (!(vbx.maxIterations >= 1)) {
    throw E::invalidConfiguration("maxVBxIterations must be > 0, got " +
                                  std::to_string(vbx.maxIterations));
  }
  if (!(vbx.convergenceTolerance > 0)) {
    throw E::invalidConfiguration("convergenceTolerance must be positive");
  }
  if (!(embedding.minSegmentDurationSeconds >= 0)) {
    throw E::invalidConfiguration("embedding.minSegmentDuration must be >= 0");
  }
  if (!(postProcessing.minGapDurationSeconds >= 0)) {
    throw E::invalidConfiguration("minGapDuration must be >= 0");
  }
  if (!(zeroVoteReembed.minDurationSeconds >= 0)) {
    throw E::invalidConfiguration("zeroVoteReembed.minDurationSeconds must be >= 0, got " +
                                  text(zeroVoteReembed.minDurationSeconds));
  }
  if (!(s.minDurationOn >= 0)) {
    throw E::invalidConfiguration("segmentation.minDurationOn must be >= 0");
  }
  if (!(s.minDurationOff >= 0)) {
    throw E::invalidConfiguration("segmentation.minDurationOff must be >= 0");
  }
  if (!(s.speechOnsetThreshold >= 0 && s.speechOnsetThreshold <= 1)) {
    throw E::invalidConfiguration("speechOnsetThreshold must be within [0, 1], got " +
                                  text(s.speechOnsetThreshold));
  }
  if (!(s.speechOffsetThreshold >= 0 && s.speechOffsetThreshold <= s.speechOnsetThreshold)) {
    throw E::invalidConfiguration(
        "speechOffsetThreshold must be within [0, speechOnsetThreshold], got " +
        text(s.speechOffsetThreshold));
  }
}

OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(std::optional<int64_t> min,
                                                          std::optional<int64_t> max) const {
  OfflineDiarizerConfig c = *this;
  c.clustering.minSpeakers = min;
  c.clustering.maxSpeakers = max;
  c.clustering.numSpeakers = std::nullopt;
  return c;
}

OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(int64_t exactly) const {
  OfflineDiarizerConfig c = *this;
  c.clustering.numSpeakers = exactly;
  c.clustering.minSpeakers = std::nullopt;
  c.clustering.maxSpeakers = std::nullopt;
  return c;
}

}  // namespace sonveil
