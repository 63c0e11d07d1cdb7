#include "sonveil/diarization/e2e/sortformer_state_updater.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/speaker_cache_selection.h"

namespace sonveil {
namespace {

std::string shortfall(const char* what, std::int64_t required, std::size_t available) {
  return std::string("Not enough ") + what + " streaming update: " + std::to_string(required) + " > " +
         std::to_string(available);
}

}  // namespace

SortformerStreamingState::SortformerStreamingState(const SortformerConfig& config)
    : meanSilenceEmbedding(static_cast<std::size_t>(config.preEncoderDims), 0.0f) {
  spkcache.reserve(static_cast<std::size_t>((config.spkcacheLen + config.spkcacheUpdatePeriod) * config.preEncoderDims));
  fifo.reserve(static_cast<std::size_t>((config.fifoLen + config.chunkLen) * config.preEncoderDims));
}

void SortformerStreamingState::cleanup() {
  spkcache.clear();
  fifo.clear();
  meanSilenceEmbedding.clear();
  spkcachePreds.reset();
  fifoPreds.reset();
  spkcacheLength = 0;
  fifoLength = 0;
  silenceFrameCount = 0;
}

SortformerStateUpdater::SortformerStateUpdater(SortformerConfig config)
    : logger_("SortformerStateUpdater"), config_(std::move(config)) {}

std::vector<float> SortformerStateUpdater::applySigmoid(std::span<const float> values) {
  std::vector<float> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = 1.0f / (1.0f + std::exp(-values[i]));
  return out;
}

StreamingUpdateResult SortformerStateUpdater::streamingUpdate(SortformerStreamingState& state,
                                                              std::span<const float> chunk,
                                                              std::span<const float> preds, std::int64_t leftContext,
                                                              std::int64_t rightContext) const {
  const std::int64_t n = config_.numSpeakers;
  const std::int64_t d = config_.preEncoderDims;
  const std::int64_t c = state.spkcacheLength;
  const std::int64_t q = state.fifoLength;
  const auto predsCount = static_cast<std::int64_t>(preds.size());

  // 1. Every call re-estimates the FIFO frames' probabilities.
  if (q > 0) {
    if (predsCount < n * (c + q)) {
      throw SortformerError::insufficientPredsLength(shortfall("predictions for FIFO in", n * (c + q), preds.size()));
    }
    state.fifoPreds = std::vector<float>(preds.begin() + n * c, preds.begin() + n * (c + q));
  }

  // 2. Core embeddings.
  const std::int64_t v = static_cast<std::int64_t>(chunk.size()) / d;
  const std::int64_t k = v - leftContext - rightContext;
  if (k < 0) {
    // Fewer frames than the two contexts: nothing can be the core.
    throw SortformerError::insufficientChunkLength(
        shortfall("chunk embeddings for", d * (leftContext + rightContext), chunk.size()));
  }
  if (static_cast<std::int64_t>(chunk.size()) < d * (leftContext + k)) {
    throw SortformerError::insufficientChunkLength(
        shortfall("chunk embeddings for", d * (leftContext + k), chunk.size()));
  }
  const auto core = chunk.subspan(static_cast<std::size_t>(d * leftContext), static_cast<std::size_t>(d * k));

  // 3. Prediction rows of the core and the right context.
  const std::int64_t s = c + q + leftContext;
  const std::int64_t e = s + k;
  const std::int64_t t = e + rightContext;
  if (predsCount < n * t) {
    if (predsCount < n * e) {
      throw SortformerError::insufficientPredsLength(shortfall("predictions for chunk in", n * e, preds.size()));
    }
    throw SortformerError::insufficientPredsLength(
        shortfall("predictions for tentative predictions in", n * t, preds.size()));
  }
  std::vector<float> confirmed(preds.begin() + n * s, preds.begin() + n * e);
  std::vector<float> tentative(preds.begin() + n * e, preds.begin() + n * t);

  // 4. FIFO append.
  state.fifo.insert(state.fifo.end(), core.begin(), core.end());
  state.fifoLength = q + k;
  if (state.fifoPreds) {
    state.fifoPreds->insert(state.fifoPreds->end(), confirmed.begin(), confirmed.end());
  } else {
    state.fifoPreds = confirmed;
  }

  // 5. Overflow into the speaker cache.
  if (state.fifoLength > config_.fifoLen) {
    const std::int64_t pop =
        std::min(state.fifoLength, std::max(state.fifoLength - config_.fifoLen, config_.spkcacheUpdatePeriod));
    std::vector<float> leavingEmbs(state.fifo.begin(), state.fifo.begin() + pop * d);
    const auto predsAvailable = static_cast<std::int64_t>(state.fifoPreds->size());
    std::vector<float> leavingPreds(state.fifoPreds->begin(), state.fifoPreds->begin() + std::min(pop * n, predsAvailable));
    updateSilenceProfile(state, leavingEmbs, leavingPreds, pop);
    state.fifo.erase(state.fifo.begin(), state.fifo.begin() + pop * d);
    state.fifoPreds->erase(state.fifoPreds->begin(), state.fifoPreds->begin() + static_cast<std::ptrdiff_t>(leavingPreds.size()));
    state.fifoLength -= pop;
    state.spkcache.insert(state.spkcache.end(), leavingEmbs.begin(), leavingEmbs.end());
    state.spkcacheLength += pop;
    if (state.spkcachePreds) {
      state.spkcachePreds->insert(state.spkcachePreds->end(), leavingPreds.begin(), leavingPreds.end());
    }
    if (state.spkcacheLength > config_.spkcacheLen) {
      if (!state.spkcachePreds) {
        // The model's current view of the cache frames, then the frames just moved.
        std::vector<float> cachePreds(preds.begin(), preds.begin() + n * c);
        cachePreds.insert(cachePreds.end(), leavingPreds.begin(), leavingPreds.end());
        state.spkcachePreds = std::move(cachePreds);
      }
      compressSpkcache(state);
    }
  }
  return StreamingUpdateResult(std::move(confirmed), std::move(tentative), n);
}

void SortformerStateUpdater::updateSilenceProfile(SortformerStreamingState& state, std::span<const float> embs,
                                                  std::span<const float> preds, std::int64_t frameCount) const {
  const std::int64_t n = config_.numSpeakers;
  const std::int64_t d = config_.preEncoderDims;
  for (std::int64_t f = 0; f < frameCount; ++f) {
    float sum = 0.0f;
    for (std::int64_t s = 0; s < n; ++s) {
      const auto i = static_cast<std::size_t>(f * n + s);
      if (i < preds.size()) sum += preds[i];
    }
    if (!(sum < config_.silenceThreshold)) continue;
    const auto count = static_cast<float>(state.silenceFrameCount);
    for (std::int64_t j = 0; j < d && static_cast<std::size_t>(j) < state.meanSilenceEmbedding.size(); ++j) {
      const auto source = static_cast<std::size_t>(f * d + j);
      if (source >= embs.size()) continue;
      float& mean = state.meanSilenceEmbedding[static_cast<std::size_t>(j)];
      mean = (mean * count + embs[source]) / (count + 1.0f);
    }
    state.silenceFrameCount += 1;
  }
}

std::vector<float> SortformerStateUpdater::getLogPredScores(std::span<const float> preds,
                                                            std::int64_t frameCount) const {
  const std::int64_t n = config_.numSpeakers;
  const float threshold = config_.predScoreThreshold;
  const float ln2 = std::log(2.0f);
  std::vector<float> scores(static_cast<std::size_t>(frameCount * n));
  std::vector<float> lq(static_cast<std::size_t>(n));
  for (std::int64_t f = 0; f < frameCount; ++f) {
    float sumLq = 0.0f;
    for (std::int64_t s = 0; s < n; ++s) {
      const float p = preds[static_cast<std::size_t>(f * n + s)];
      lq[static_cast<std::size_t>(s)] = std::log1p(-std::min(p, 1.0f - threshold));
      sumLq += lq[static_cast<std::size_t>(s)];
    }
    for (std::int64_t s = 0; s < n; ++s) {
      const float p = preds[static_cast<std::size_t>(f * n + s)];
      const float lp = std::log(std::max(p, threshold));
      scores[static_cast<std::size_t>(f * n + s)] = lp - lq[static_cast<std::size_t>(s)] + ln2 + sumLq;
    }
  }
  return scores;
}

void SortformerStateUpdater::compressSpkcache(SortformerStreamingState& state) const {
  if (!state.spkcachePreds) return;
  const std::int64_t n = config_.numSpeakers;
  const std::int64_t l = state.spkcacheLength;
  const std::vector<float>& preds = *state.spkcachePreds;
  const speaker_cache::CompressionRules rules{config_.spkcacheLen,      n,
                                              config_.spkcacheSilFramesPerSpk, config_.maxIndex,
                                              config_.strongBoostRate,  config_.weakBoostRate,
                                              config_.minPosScoresRate, config_.scoresBoostLatest};
  const auto selection = speaker_cache::selectCacheFrames(getLogPredScores(preds, l), preds, l, rules);
  std::vector<float> cache;
  std::vector<float> cachePreds;
  speaker_cache::gather(selection, state.spkcache, preds, state.meanSilenceEmbedding, config_.preEncoderDims, n,
                        cache, cachePreds);
  state.spkcache = std::move(cache);
  state.spkcachePreds = std::move(cachePreds);
  state.spkcacheLength = config_.spkcacheLen;
}

}  // namespace sonveil
