#include "sonveil/diarization/e2e/speaker_cache_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sonveil::speaker_cache {
namespace {

constexpr float kNegInf = -std::numeric_limits<float>::infinity();
constexpr float kLn2 = 0.6931472f;

float rankable(float score) { return std::isnan(score) ? kNegInf : score; }

}  // namespace

void disableLowScores(std::span<const float> preds, std::vector<float>& scores, std::int64_t frames,
                      std::int64_t speakers, std::int64_t minPos) {
  std::vector<std::int64_t> positive(static_cast<std::size_t>(std::max<std::int64_t>(speakers, 0)), 0);
  for (std::int64_t t = 0; t < frames; ++t) {
    for (std::int64_t s = 0; s < speakers; ++s) {
      const auto i = static_cast<std::size_t>(t * speakers + s);
      if (preds[i] > 0.5f && scores[i] > 0.0f) ++positive[static_cast<std::size_t>(s)];
    }
  }
  for (std::int64_t t = 0; t < frames; ++t) {
    for (std::int64_t s = 0; s < speakers; ++s) {
      const auto i = static_cast<std::size_t>(t * speakers + s);
      if (preds[i] <= 0.5f) {
        scores[i] = kNegInf;
      } else if (!(scores[i] > 0.0f) && positive[static_cast<std::size_t>(s)] >= minPos) {
        scores[i] = kNegInf;
      }
    }
  }
}

void boostTopKScores(std::vector<float>& scores, std::int64_t frames, std::int64_t speakers, std::int64_t k,
                     float scale) {
  if (frames <= 0 || speakers <= 0 || k <= 0) return;
  k = std::min(k, frames);
  const float add = scale * kLn2;
  std::vector<std::int64_t> candidates;
  candidates.reserve(static_cast<std::size_t>(frames));
  for (std::int64_t s = 0; s < speakers; ++s) {
    candidates.clear();
    for (std::int64_t t = 0; t < frames; ++t) {
      const float v = scores[static_cast<std::size_t>(t * speakers + s)];
      if (v != kNegInf && !std::isnan(v)) candidates.push_back(t);
    }
    const auto take = std::min<std::size_t>(static_cast<std::size_t>(k), candidates.size());
    auto better = [&](std::int64_t a, std::int64_t b) {
      const float va = scores[static_cast<std::size_t>(a * speakers + s)];
      const float vb = scores[static_cast<std::size_t>(b * speakers + s)];
      return va > vb || (va == vb && a < b);
    };
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take), candidates.end(),
                      better);
    for (std::size_t i = 0; i < take; ++i) scores[static_cast<std::size_t>(candidates[i] * speakers + s)] += add;
  }
}

Selection topKIndices(std::span<const float> scores, std::int64_t frames, std::int64_t speakers, std::int64_t k,
                      std::int64_t silenceRows, std::int64_t maxIndex) {
  Selection out;
  out.indices.assign(static_cast<std::size_t>(std::max<std::int64_t>(k, 0)), maxIndex);
  const std::int64_t cells = std::max<std::int64_t>(frames * speakers, 0);
  std::vector<std::int64_t> order(static_cast<std::size_t>(cells));
  std::iota(order.begin(), order.end(), 0);
  auto scoreOf = [&](std::int64_t flat) {
    const std::int64_t s = flat / frames;
    const std::int64_t t = flat % frames;
    return rankable(scores[static_cast<std::size_t>(t * speakers + s)]);
  };
  const auto take = static_cast<std::size_t>(std::min(cells, std::max<std::int64_t>(k, 0)));
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take), order.end(),
                    [&](std::int64_t a, std::int64_t b) {
                      const float va = scoreOf(a);
                      const float vb = scoreOf(b);
                      return va > vb || (va == vb && a < b);
                    });
  for (std::size_t i = 0; i < take; ++i) {
    if (scoreOf(order[i]) != kNegInf) out.indices[i] = order[i];
  }
  std::sort(out.indices.begin(), out.indices.end());
  const std::int64_t realFrames = frames - silenceRows;
  out.isDisabled.assign(out.indices.size(), false);
  for (std::size_t i = 0; i < out.indices.size(); ++i) {
    std::int64_t& index = out.indices[i];
    if (index == maxIndex || index % frames >= realFrames) {
      out.isDisabled[i] = true;
      index = 0;
    } else {
      index = index % frames;
    }
  }
  return out;
}

void gather(const Selection& selection, std::span<const float> embeddings, std::span<const float> preds,
            std::span<const float> silenceEmbedding, std::int64_t dims, std::int64_t speakers,
            std::vector<float>& cache, std::vector<float>& cachePreds) {
  const std::size_t slots = selection.indices.size();
  const auto d = static_cast<std::size_t>(dims);
  const auto n = static_cast<std::size_t>(speakers);
  cache.assign(slots * d, 0.0f);
  cachePreds.assign(slots * n, 0.0f);
  for (std::size_t i = 0; i < slots; ++i) {
    if (selection.isDisabled[i]) {
      std::copy_n(silenceEmbedding.begin(), std::min(d, silenceEmbedding.size()), cache.begin() + i * d);
      continue;
    }
    const auto f = static_cast<std::size_t>(selection.indices[i]);
    std::copy_n(embeddings.begin() + f * d, d, cache.begin() + i * d);
    std::copy_n(preds.begin() + f * n, n, cachePreds.begin() + i * n);
  }
}

std::int64_t budgetCount(std::int64_t budget, float rate) {
  return static_cast<std::int64_t>(static_cast<float>(budget) * rate);
}

Selection selectCacheFrames(std::vector<float> scores, std::span<const float> preds, std::int64_t frames,
                            const CompressionRules& rules) {
  const std::int64_t n = rules.speakers;
  const std::int64_t budget = rules.capacity / n - rules.silenceFramesPerSpeaker;
  disableLowScores(preds, scores, frames, n, budgetCount(budget, rules.minPosScoresRate));
  for (std::int64_t t = rules.capacity; t < frames; ++t) {
    for (std::int64_t s = 0; s < n; ++s) {
      float& score = scores[static_cast<std::size_t>(t * n + s)];
      if (score != kNegInf) score += rules.boostLatest;
    }
  }
  boostTopKScores(scores, frames, n, budgetCount(budget, rules.strongBoostRate), 2.0f);
  boostTopKScores(scores, frames, n, budgetCount(budget, rules.weakBoostRate), 1.0f);
  scores.insert(scores.end(), static_cast<std::size_t>(rules.silenceFramesPerSpeaker * n),
                std::numeric_limits<float>::infinity());
  return topKIndices(scores, frames + rules.silenceFramesPerSpeaker, n, rules.capacity,
                     rules.silenceFramesPerSpeaker, rules.maxIndex);
}

}  // namespace sonveil::speaker_cache
