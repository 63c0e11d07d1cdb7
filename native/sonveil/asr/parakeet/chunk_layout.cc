#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/parakeet_internal.h"

namespace sonveil {
namespace {

using parakeet_detail::kFrame;
constexpr int64_t kMinOverlapKept = 7680;  // a moved start keeps this much of the previous chunk
constexpr int64_t kWideRadiusFrames = 50;
constexpr int64_t kNarrowRadiusFrames = 6;
constexpr float kQuietShare = 0.05f;
constexpr float kNarrowShare = 0.35f;
constexpr float kLoudShare = 0.8f;
constexpr float kNoScore = std::numeric_limits<float>::max();

using parakeet_detail::frameFloor;

float sumOfSquares(const std::vector<float>& samples) {
  float sum = 0;
  for (float x : samples) sum += x * x;
  return sum;
}

float rms(const std::vector<float>& samples) {
  return std::sqrt(sumOfSquares(samples) / static_cast<float>(samples.size()));
}

bool isQuiet(float score, float median, float share) { return median > 0 ? score <= share * median : score <= 0; }

void requirePositiveStride(int64_t stride) {
  if (stride < 1) throw std::invalid_argument("chunk stride must be positive");
}

}  // namespace

ChunkProcessor ChunkProcessor::forRecognizer(std::shared_ptr<const AudioSampleSource> source) {
  ChunkProcessor processor;
  processor.totalSamples = source ? source->sampleCount() : 0;
  processor.sampleSource = std::move(source);
  return processor;
}

std::vector<float> ChunkProcessor::readSamples(int64_t begin, int64_t end) const {
  begin = std::max<int64_t>(begin, 0);
  end = std::min(end, totalSamples);
  std::vector<float> buffer(static_cast<size_t>(std::max<int64_t>(end - begin, 0)), 0.0f);
  if (!buffer.empty()) sampleSource->copySamples(buffer.data(), begin, end - begin);
  return buffer;
}

float ChunkProcessor::energy(int64_t begin, int64_t end) const {
  const std::vector<float> samples = readSamples(begin, end);
  if (samples.empty()) return 0;
  return sumOfSquares(samples) / static_cast<float>(samples.size());
}

int64_t ChunkProcessor::overlapSamples(int64_t chunkSamples) const {
  const double wanted = overlapSeconds * 16000.0;
  // Int64 conversion of a non-finite or out-of-range value is undefined: refuse it.
  if (!std::isfinite(wanted) || wanted >= 9.2233720368547758e18 || wanted < -9.2233720368547758e18) {
    throw std::invalid_argument("overlapSeconds must be finite and fit 64-bit samples");
  }
  return frameFloor(std::min(chunkSamples / 2, static_cast<int64_t>(wanted)));
}

ChunkGeometry ChunkProcessor::chunkLayout(bool melChunkContext, std::optional<AsrModelVersion> modelVersion) const {
  ChunkGeometry g;
  g.melContextSamples = melChunkContext ? melContextSamples : 0;
  g.chunkSamples = frameFloor(std::max(chunkBudgetSamples - g.melContextSamples, kFrame));
  g.warmupPrefixSamples =
      !melChunkContext && modelVersion && modelVersion->isV3Family() ? noMelWarmupPrefixFrames * kFrame : 0;
  g.strideSamples = frameFloor(std::max(g.chunkSamples - overlapSamples(g.chunkSamples), kFrame));
  return g;
}

std::vector<ChunkStartDecision> ChunkProcessor::regularChunkStarts(int64_t strideSamples) const {
  requirePositiveStride(strideSamples);
  std::vector<ChunkStartDecision> starts{{0, false}};
  for (int64_t start = strideSamples; start < totalSamples; start += strideSamples) starts.push_back({start, false});
  return starts;
}

std::vector<ChunkStartDecision> ChunkProcessor::silenceAlignedChunkStarts(int64_t chunkSamples,
                                                                          int64_t strideSamples,
                                                                          bool canUseWarmupPrefix) const {
  requirePositiveStride(strideSamples);
  std::vector<ChunkStartDecision> starts{{0, false}};
  int64_t previous = 0;
  // Targets advance from the previous target, never from the chosen start.
  for (int64_t target = strideSamples; target < totalSamples; target += strideSamples) {
    const int64_t latestCovered = previous + chunkSamples - kMinOverlapKept;
    const int64_t targetFrame = target / kFrame;
    const int64_t fallback = std::min(std::max(previous + kFrame, targetFrame * kFrame), latestCovered);
    const BoundaryCandidate wide =
        bestBoundaryCandidate(targetFrame, kWideRadiusFrames, previous, latestCovered, kFrame);
    int64_t chosen;
    bool warmup = false;
    if (isQuiet(wide.score, wide.medianScore, kQuietShare)) {
      chosen = wide.start;
      if (canUseWarmupPrefix) {
        warmup = shouldUseWarmupPrefix(chosen);
        const int64_t chunkEnd = chosen + chunkSamples - kMinOverlapKept;
        if (wide.medianScore > 0 && warmup && chosen < fallback && chunkEnd < totalSamples) {
          // Speech on both sides of the quiet spot: the regular position serves no worse.
          const float atFallback = boundaryEnergyScore(fallback, kFrame);
          const float atEnd = boundaryEnergyScore(chunkEnd, kFrame);
          if (atFallback > kLoudShare * wide.medianScore && atEnd > kLoudShare * wide.medianScore) {
            chosen = fallback;
            warmup = false;
          }
        }
      }
    } else {
      const BoundaryCandidate narrow =
          bestBoundaryCandidate(targetFrame, kNarrowRadiusFrames, previous, latestCovered, kFrame);
      chosen = isQuiet(narrow.score, narrow.medianScore, kNarrowShare) ? narrow.start : fallback;
    }
    if (chosen <= previous) chosen = std::min(totalSamples, previous + strideSamples);
    starts.push_back({chosen, warmup});
    previous = chosen;
  }
  return starts;
}

BoundaryCandidate ChunkProcessor::bestBoundaryCandidate(int64_t targetFrame, int64_t searchRadiusFrames,
                                                        int64_t previousStart, int64_t latestCoveredStart,
                                                        int64_t halfEnergyWindowSamples) const {
  const int64_t fallback = std::min(std::max(previousStart + kFrame, targetFrame * kFrame), latestCoveredStart);
  BoundaryCandidate best{fallback, kNoScore, 0};
  std::vector<float> scores;
  const int64_t last = std::min(targetFrame + searchRadiusFrames, (totalSamples - 1) / kFrame);
  for (int64_t k = std::max<int64_t>(targetFrame - searchRadiusFrames, 1); k <= last; ++k) {
    const int64_t q = k * kFrame;
    if (q <= previousStart || q > latestCoveredStart) continue;
    const float score = boundaryEnergyScore(q, halfEnergyWindowSamples);
    scores.push_back(score);
    if (score < best.score) {
      best.score = score;
      best.start = q;
    }
  }
  if (scores.empty()) return {fallback, kNoScore, 0};
  std::sort(scores.begin(), scores.end());
  best.medianScore = scores[scores.size() / 2];
  return best;
}

float ChunkProcessor::boundaryEnergyScore(int64_t centeredAt, int64_t halfWindowSamples) const {
  return energy(std::max<int64_t>(centeredAt - halfWindowSamples, 0),
                std::min(centeredAt + halfWindowSamples, totalSamples));
}

bool ChunkProcessor::shouldUseWarmupPrefix(int64_t start) const {
  constexpr int64_t kProbeFrame = 320;
  constexpr float kSpeechRms = 0.003f;
  constexpr int kQuietFramesEnough = 10;
  if (start >= totalSamples) return true;
  int quietRun = 0;
  for (int64_t at = start; at < totalSamples; at += kProbeFrame) {
    if (rms(readSamples(at, at + kProbeFrame)) >= kSpeechRms) return true;
    if (++quietRun == kQuietFramesEnough) return false;
  }
  return true;
}

int64_t ChunkProcessor::speechEndSamples() const {
  constexpr float kSpeechRms = 0.0005f;
  int64_t end = totalSamples;
  if (end < 1) return end;
  while (end >= 1) {
    const int64_t begin = std::max<int64_t>(end - kFrame, 0);
    if (rms(readSamples(begin, end)) >= kSpeechRms) return end;
    end = begin;
  }
  return totalSamples;
}

bool ChunkProcessor::reachesEnd(int64_t chunkStart, int64_t defaultWarmupSamples, int64_t chunkSamples,
                                int64_t totalSamples) {
  return chunkStart + std::max(chunkSamples - defaultWarmupSamples, kFrame) >= totalSamples;
}

int64_t ChunkProcessor::lastChunkWarmupSamples(int64_t chunkStart, int64_t defaultWarmupSamples, int64_t chunkSamples,
                                               int64_t totalSamples, int64_t speechEndSamples) {
  const int64_t remainingSpeech = std::min(totalSamples, speechEndSamples) - chunkStart;
  if (chunkStart < 1 || !reachesEnd(chunkStart, defaultWarmupSamples, chunkSamples, totalSamples) ||
      remainingSpeech < 1) {
    return defaultWarmupSamples;
  }
  const int64_t room = frameFloor(chunkSamples - remainingSpeech);
  if (room < 1) return defaultWarmupSamples;
  return std::max(defaultWarmupSamples, std::min(room, frameFloor(chunkStart)));
}

}  // namespace sonveil
