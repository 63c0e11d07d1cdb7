#include "sonveil/vad/speech_segmentation.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sonveil {

namespace {

constexpr std::int64_t kChunk = 4096;

// Longest candidate (first of equals) among those `accept` admits.
template <typename Accept>
std::optional<CandidateSilence> longest(const std::vector<CandidateSilence>& candidates,
                                        Accept accept) {
  std::optional<CandidateSilence> best;
  for (const CandidateSilence& c : candidates) {
    if (!accept(c)) continue;
    if (!best || c.duration > best->duration) best = c;
  }
  return best;
}

std::optional<CandidateSilence> chooseCut(const std::vector<CandidateSilence>& candidates,
                                          const VadSegmentationConfig& config) {
  if (candidates.empty()) return std::nullopt;
  const float quiet = config.silenceThresholdForSplit;
  if (auto cut = longest(candidates, [&](const CandidateSilence& c) {
        return c.minProbability <= quiet;
      })) {
    return cut;
  }
  if (config.useMaxPossibleSilenceAtMaxSpeech) {
    return longest(candidates, [](const CandidateSilence&) { return true; });
  }
  return candidates.back();
}

}  // namespace

std::vector<SpeechSampleRange> detectSpeechSampleRanges(std::span<const float> probabilities,
                                                        std::int64_t audioLengthSamples,
                                                        float threshold,
                                                        const VadSegmentationConfig& config) {
  if (probabilities.empty()) return {};
  const std::int64_t L = audioLengthSamples;
  const float negative = config.negativeThreshold
                             ? *config.negativeThreshold
                             : std::max(threshold - config.negativeThresholdOffset, 0.01f);
  // max(x, 0.01) also maps "0.01 or less" to 0.01; NaN cannot come out of a checked config.
  const std::int64_t minSpeech = samplesFromSeconds(config.minSpeechDuration, kVadSampleRate);
  const std::int64_t padding = samplesFromSeconds(config.speechPadding, kVadSampleRate);
  const std::int64_t minSilence = samplesFromSeconds(config.minSilenceDuration, kVadSampleRate);
  const std::int64_t minCutSilence =
      samplesFromSeconds(config.minSilenceAtMaxSpeech, kVadSampleRate);
  std::optional<std::int64_t> maxSpeech;
  if (!(std::isinf(config.maxSpeechDuration) && config.maxSpeechDuration > 0)) {
    // Computed in floating point so that a huge padding cannot overflow the subtraction.
    const double limit = static_cast<double>(
                             samplesFromSeconds(config.maxSpeechDuration, kVadSampleRate)) -
                         static_cast<double>(kChunk) - 2.0 * static_cast<double>(padding);
    maxSpeech = limit < 0 ? 0 : samplesFromSeconds(limit, 1.0);
  }

  bool inSpeech = false;
  std::int64_t segmentStart = 0;
  std::optional<std::int64_t> mark;
  float minProbability = 0;
  std::vector<CandidateSilence> candidates;
  std::vector<SpeechSampleRange> ranges;

  auto leaveSpeech = [&] {
    inSpeech = false;
    mark.reset();
    minProbability = 0;
    candidates.clear();
  };
  // Closes the segment at `mark` when the silence has lasted long enough.
  auto silenceLengthTest = [&](std::int64_t c) {
    if (c - *mark >= minSilence) {
      if (segmentStart < *mark && *mark - segmentStart >= minSpeech) {
        ranges.push_back({segmentStart, std::min(*mark, L)});
      }
      leaveSpeech();
    }
  };

  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    const float p = probabilities[i];
    const std::int64_t c = static_cast<std::int64_t>(i) * kChunk;

    if (p >= threshold) {
      if (mark && c - *mark > minCutSilence) {
        candidates.push_back({*mark, c - *mark, minProbability});
      }
      mark.reset();
      minProbability = 0;
      if (!inSpeech) {
        inSpeech = true;
        segmentStart = c;
        continue;
      }
    } else if (!inSpeech) {
      continue;
    }

    if (maxSpeech && c - segmentStart > *maxSpeech) {
      const std::optional<CandidateSilence> cut = chooseCut(candidates, config);
      const std::int64_t end = cut ? cut->start : c;
      if (segmentStart < end && end - segmentStart >= minSpeech) {
        ranges.push_back({segmentStart, std::min(end, L)});
      }
      if (cut && cut->start + cut->duration < c) {
        segmentStart = cut->start + cut->duration;
        candidates.clear();
        if (p < negative) {
          mark = c;
          minProbability = p;
          silenceLengthTest(c);
        } else {
          mark.reset();
          minProbability = 0;
        }
      } else {
        leaveSpeech();
      }
      continue;
    }

    if (p < negative) {
      if (!mark) {
        mark = c;
        minProbability = p;
      } else {
        minProbability = std::min(minProbability, p);
      }
      silenceLengthTest(c);
    }
  }

  if (inSpeech && segmentStart < L && L - segmentStart >= minSpeech) {
    ranges.push_back({segmentStart, L});
  }

  // Padding: neighbours closer than two paddings meet half way.
  const std::size_t m = ranges.size();
  for (std::size_t k = 0; k < m; ++k) {
    if (k == 0) ranges[k].start = std::max<std::int64_t>(ranges[k].start - padding, 0);
    if (k + 1 < m) {
      const std::int64_t gap = ranges[k + 1].start - ranges[k].end;
      // gap / 2 < padding is gap < 2 × padding for a gap of 0 or more, without overflow.
      const std::int64_t step = gap / 2 < padding ? gap / 2 : padding;
      ranges[k].end = ranges[k].end + std::min(step, L - ranges[k].end);
      ranges[k + 1].start = std::max<std::int64_t>(ranges[k + 1].start - step, 0);
    } else {
      ranges[k].end = ranges[k].end + std::min(padding, L - ranges[k].end);
    }
  }

  std::vector<SpeechSampleRange> clamped;
  for (SpeechSampleRange r : ranges) {
    r.start = std::clamp<std::int64_t>(r.start, 0, std::max<std::int64_t>(L, 0));
    r.end = std::max(std::min(r.end, L), r.start);
    if (r.end > r.start) clamped.push_back(r);
  }
  return clamped;
}

std::vector<VadSegment> segmentsFromProbabilities(std::span<const float> probabilities,
                                                  std::int64_t totalSamples,
                                                  const VadSegmentationConfig& config,
                                                  float defaultThreshold) {
  if (probabilities.empty() || totalSamples < 1) return {};
  const float threshold = thresholdPair(config, defaultThreshold).speech;
  std::vector<VadSegment> segments;
  for (const SpeechSampleRange& r :
       detectSpeechSampleRanges(probabilities, totalSamples, threshold, config)) {
    const std::int64_t start = std::clamp<std::int64_t>(r.start, 0, totalSamples);
    const std::int64_t end = std::max(std::min(r.end, totalSamples), start);
    segments.push_back({static_cast<double>(start) / kVadSampleRate,
                        static_cast<double>(end) / kVadSampleRate});
  }
  return segments;
}

std::vector<std::vector<float>> sliceSegments(std::span<const float> samples,
                                              const std::vector<VadSegment>& segments) {
  const auto count = static_cast<std::int64_t>(samples.size());
  std::vector<std::vector<float>> slices;
  slices.reserve(segments.size());
  for (const VadSegment& segment : segments) {
    const std::int64_t start = std::clamp<std::int64_t>(segment.startSample(kVadSampleRate), 0, count);
    const std::int64_t end = std::max(std::min(segment.endSample(kVadSampleRate), count), start);
    slices.emplace_back(samples.begin() + start, samples.begin() + end);
  }
  return slices;
}

}  // namespace sonveil
