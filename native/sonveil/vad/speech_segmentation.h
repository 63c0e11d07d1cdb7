#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sonveil/vad/vad_types.h"

namespace sonveil {

// A silence inside the current speech segment that may serve as a cut point.
struct CandidateSilence {
  std::int64_t start = 0;
  std::int64_t duration = 0;
  float minProbability = 0;
};

// Sample range [start, end).
struct SpeechSampleRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const SpeechSampleRange&) const = default;
};

// The segmentation pass over one probability per 4096-sample chunk of audio of
// `audioLengthSamples` samples: speech ranges, padded and clamped to the audio. Throws
// std::out_of_range when a duration (other than an infinite maxSpeechDuration) gives a
// sample count that is not finite or does not fit 64 bits.
std::vector<SpeechSampleRange> detectSpeechSampleRanges(std::span<const float> probabilities,
                                                        std::int64_t audioLengthSamples,
                                                        float threshold,
                                                        const VadSegmentationConfig& config);

// The pass with the runner's threshold pair, in seconds. Empty for no probabilities or a
// total below 1.
std::vector<VadSegment> segmentsFromProbabilities(std::span<const float> probabilities,
                                                  std::int64_t totalSamples,
                                                  const VadSegmentationConfig& config,
                                                  float defaultThreshold);

// A copy of the samples of each segment, positions clamped into the buffer. Throws
// std::out_of_range for a segment time whose sample position does not fit.
std::vector<std::vector<float>> sliceSegments(std::span<const float> samples,
                                              const std::vector<VadSegment>& segments);

}  // namespace sonveil
