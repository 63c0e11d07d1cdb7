#include "sonveil/diarization/e2e/sortformer_speaker_stitcher.h"

#include <limits>
#include <numeric>
#include <utility>

namespace sonveil {
namespace {

struct Search {
  const std::vector<float>& agreement;  // S x S, [global][window]
  std::int64_t speakers;
  std::vector<std::int64_t> p;
  std::vector<std::int64_t> best;
  float bestScore = std::numeric_limits<float>::lowest();

  void visit(std::int64_t depth) {
    if (depth == speakers) {
      float score = 0.0f;
      for (std::int64_t g = 0; g < speakers; ++g) {
        score += agreement[static_cast<std::size_t>(g * speakers + p[static_cast<std::size_t>(g)])];
      }
      // A NaN score never compares greater, so it never wins.
      if (score > bestScore) {
        bestScore = score;
        best = p;
      }
      return;
    }
    const auto d = static_cast<std::size_t>(depth);
    for (std::int64_t i = 0; i < speakers - depth; ++i) {
      const auto j = static_cast<std::size_t>(depth + i);
      if (i > 0) std::swap(p[d], p[j]);
      visit(depth + 1);
      if (i > 0) std::swap(p[d], p[j]);
    }
  }
};

}  // namespace

std::vector<std::int64_t> SortformerSpeakerStitcher::alignment(std::span<const float> global,
                                                              std::span<const float> window, std::int64_t frames,
                                                              std::int64_t numSpeakers) {
  if (numSpeakers <= 0) return {};
  std::vector<std::int64_t> identity(static_cast<std::size_t>(numSpeakers));
  std::iota(identity.begin(), identity.end(), 0);
  const auto needed = static_cast<std::size_t>(frames) * static_cast<std::size_t>(numSpeakers);
  if (frames <= 0 || global.size() < needed || window.size() < needed) return identity;

  const auto s = static_cast<std::size_t>(numSpeakers);
  std::vector<float> agreement(s * s, 0.0f);
  for (std::size_t t = 0; t < static_cast<std::size_t>(frames); ++t) {
    for (std::size_t g = 0; g < s; ++g) {
      const float value = global[t * s + g];
      if (value == 0.0f) continue;
      for (std::size_t w = 0; w < s; ++w) agreement[g * s + w] += value * window[t * s + w];
    }
  }

  Search search{agreement, numSpeakers, identity, identity};
  search.visit(0);
  std::vector<std::int64_t> mapping(s);
  for (std::size_t g = 0; g < s; ++g) mapping[static_cast<std::size_t>(search.best[g])] = static_cast<std::int64_t>(g);
  return mapping;
}

}  // namespace sonveil
