#include "sonveil/diarization/e2e/nemotron3_state_updater.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sonveil/diarization/e2e/speaker_cache_selection.h"

namespace sonveil {

std::int64_t nemotron3WindowCore(const Nemotron3Config& config, std::int64_t length, std::int64_t leftOffsetMel,
                                 std::int64_t rightOffsetMel) {
  const std::int64_t mel = length - leftOffsetMel - rightOffsetMel;
  if (mel <= 0) return 0;
  return std::min(config.chunkLen, (mel + config.subsamplingFactor - 1) / config.subsamplingFactor);
}

Nemotron3StateUpdater::Nemotron3StateUpdater(Nemotron3Config config, std::vector<float> silenceEmbedding)
    : config_(std::move(config)), silenceEmbedding_(std::move(silenceEmbedding)) {}

Nemotron3ChunkResult Nemotron3StateUpdater::update(Nemotron3StreamingState& state,
                                                   std::span<const float> chunkEmbeddings,
                                                   std::int64_t chunkEncLength, std::span<const float> predictions,
                                                   std::span<const float> highResPredictions, std::int64_t lc,
                                                   std::int64_t rc, std::optional<std::int64_t> windowCore) const {
  const std::int64_t n = config_.numSpeakers;
  const std::int64_t d = config_.preEncoderDims;
  const std::int64_t u = config_.upsampleFactor;
  const std::int64_t s = state.spkcacheLength;
  const std::int64_t f = state.fifoLength;
  std::int64_t core = std::min(std::max<std::int64_t>(0, chunkEncLength - lc), config_.chunkEncFrames() - lc - rc);
  if (windowCore) core = std::min(core, *windowCore);
  core = std::max<std::int64_t>(core, 0);

  Nemotron3ChunkResult result;
  result.numSpeakers = n;
  result.frameCount = u * core;
  const auto hiFrom = highResPredictions.begin() + u * (s + f + lc) * n;
  result.probabilities.assign(hiFrom, hiFrom + u * core * n);

  // FIFO: the current frames, then the core.
  const std::int64_t extended = f + core;
  std::int64_t pop = 0;
  if (core == 0) {
    pop = f;  // a chunk without core moves the whole FIFO
  } else if (extended > config_.fifoLen) {
    pop = std::min(std::max(extended - config_.fifoLen, config_.spkcacheUpdatePeriod), extended);
  }
  std::vector<float> fifoEmbs(state.fifo.begin(), state.fifo.begin() + f * d);
  fifoEmbs.insert(fifoEmbs.end(), chunkEmbeddings.begin() + lc * d, chunkEmbeddings.begin() + (lc + core) * d);
  std::vector<float> fifoPreds(predictions.begin() + s * n, predictions.begin() + (s + f) * n);
  const auto coreFrom = predictions.begin() + (s + f + lc) * n;
  fifoPreds.insert(fifoPreds.end(), coreFrom, coreFrom + core * n);

  std::fill(state.fifo.begin(), state.fifo.end(), 0.0f);
  std::fill(state.fifoPreds.begin(), state.fifoPreds.end(), 0.0f);
  std::copy(fifoEmbs.begin() + pop * d, fifoEmbs.end(), state.fifo.begin());
  std::copy(fifoPreds.begin() + pop * n, fifoPreds.end(), state.fifoPreds.begin());
  state.fifoLength = extended - pop;

  const std::int64_t total = s + pop;
  if (total > config_.spkcacheLen) {
    std::vector<float> embs(state.spkcache.begin(), state.spkcache.begin() + s * d);
    embs.insert(embs.end(), fifoEmbs.begin(), fifoEmbs.begin() + pop * d);
    std::vector<float> preds = state.spkcacheCompressed
                                   ? std::vector<float>(state.spkcachePreds.begin(), state.spkcachePreds.begin() + s * n)
                                   : std::vector<float>(predictions.begin(), predictions.begin() + s * n);
    preds.insert(preds.end(), fifoPreds.begin(), fifoPreds.begin() + pop * n);
    std::vector<float> cache;
    std::vector<float> cachePreds;
    compressSpkcache(embs, preds, total, cache, cachePreds);
    state.spkcache = std::move(cache);
    state.spkcachePreds = std::move(cachePreds);
    state.spkcacheLength = config_.spkcacheLen;
    state.spkcacheCompressed = true;
  } else if (pop > 0) {
    std::copy(fifoEmbs.begin(), fifoEmbs.begin() + pop * d, state.spkcache.begin() + s * d);
    std::copy(fifoPreds.begin(), fifoPreds.begin() + pop * n, state.spkcachePreds.begin() + s * n);
    state.spkcacheLength = total;
  }
  return result;
}

std::vector<float> Nemotron3StateUpdater::logPredScores(std::span<const float> preds, std::int64_t frameCount) const {
  const std::int64_t n = config_.numSpeakers;
  const float theta = config_.predScoreThreshold;
  constexpr float largest = std::numeric_limits<float>::max();
  std::vector<float> scores(static_cast<std::size_t>(frameCount * n));
  std::vector<float> lq(static_cast<std::size_t>(n));
  for (std::int64_t t = 0; t < frameCount; ++t) {
    float sum = 0.0f;
    for (std::int64_t s = 0; s < n; ++s) {
      const float p = preds[static_cast<std::size_t>(t * n + s)];
      lq[static_cast<std::size_t>(s)] = std::log(std::clamp((-p) + 1.0f, theta, largest));
      sum += lq[static_cast<std::size_t>(s)];
    }
    for (std::int64_t s = 0; s < n; ++s) {
      const float p = preds[static_cast<std::size_t>(t * n + s)];
      const float lp = std::log(std::clamp(p, theta, largest));
      scores[static_cast<std::size_t>(t * n + s)] = sum + (lp - lq[static_cast<std::size_t>(s)]) + 0.6931472f;
    }
  }
  return scores;
}

void Nemotron3StateUpdater::compressSpkcache(std::span<const float> embs, std::span<const float> preds,
                                             std::int64_t frameCount, std::vector<float>& cache,
                                             std::vector<float>& cachePreds) const {
  const std::int64_t n = config_.numSpeakers;
  // The newest-frame bonus only ever raises scores here.
  const speaker_cache::CompressionRules rules{config_.spkcacheLen,      n,
                                              config_.spkcacheSilFramesPerSpk, config_.maxIndex,
                                              config_.strongBoostRate,  config_.weakBoostRate,
                                              config_.minPosScoresRate, std::max(config_.scoresBoostLatest, 0.0f)};
  const auto selection =
      speaker_cache::selectCacheFrames(logPredScores(preds, frameCount), preds, frameCount, rules);
  speaker_cache::gather(selection, embs, preds, silenceEmbedding_, config_.preEncoderDims, n, cache, cachePreds);
}

}  // namespace sonveil
