#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sonveil {

// One timed piece (or run of pieces joined by "@@") of a Paraformer transcript.
struct TimestampedSegment {
  double startTime = 0;
  double endTime = 0;
  std::string text;

  bool operator==(const TimestampedSegment&) const = default;
};

// The steps that time a Paraformer transcript: fire positions from the CIF weights, placed on
// the voiced runs of the audio's energy envelope.
struct ParaformerTimestamps {
  ParaformerTimestamps() = delete;

  static std::vector<int> cifWoHiddenFireIndices(std::span<const float> alphas, float threshold);
  static std::vector<float> energyEnvelope(std::span<const float> audio, int sampleRate, double hopSec);
  static std::vector<float> smooth(const std::vector<float>& values, int window);
  static float percentile(std::vector<float> values, float q);
  static std::optional<std::pair<double, double>> energySpan(double from, double to, double centroid,
                                                             const std::vector<float>& env, double hopSec,
                                                             float threshold, int minRun);
  // Fire indices over the weights each repeated three times plus 0.45, rescaled to sum
  // pieceCount + 1 and searched again when the first search does not give that many.
  static std::vector<int> timestampFires(std::span<const float> alphas, std::size_t pieceCount);
  // Fire search over the upsampled weights, spans snapped to voiced runs, "@@" runs joined.
  static std::vector<TimestampedSegment> timestampSegments(const std::vector<std::string>& pieces,
                                                           std::span<const float> alphas,
                                                           std::span<const float> audio);
};

}  // namespace sonveil
