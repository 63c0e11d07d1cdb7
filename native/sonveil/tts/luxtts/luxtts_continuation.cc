#include "sonveil/tts/luxtts/luxtts_continuation.h"

#include <algorithm>
#include <cmath>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/luxtts/luxtts_constants.h"
#include "sonveil/tts/luxtts/luxtts_solver.h"

namespace sonveil::LuxTtsContinuation {
namespace C = LuxTtsConstants;

bool fitsSinglePass(int64_t textTokenCount, int64_t promptFrames, int64_t promptTokenCount, double speed) {
  if (textTokenCount > C::continuationSpanTokens) return false;
  if (promptTokenCount + textTokenCount + 1 > C::maxTokens) return false;
  if (promptFrames < 1 || promptTokenCount < 1 || !(speed > 0)) return true;
  const int64_t length = LuxTtsSolver::featuresLength(promptFrames, promptTokenCount, textTokenCount, speed);
  if (length > C::maxFrames) return false;
  const auto& buckets = C::vocoderBuckets();
  const int64_t largest = buckets.empty() ? 0 : *std::max_element(buckets.begin(), buckets.end());
  return largest >= length - promptFrames;
}

int64_t maxSpanTokens(int64_t promptFrames, int64_t promptTokenCount, double speed) {
  int64_t cap = std::min<int64_t>(C::maxTokens - 1 - promptTokenCount, C::continuationSpanTokens);
  if (promptFrames > 0 && promptTokenCount > 0 && speed > 0) {
    const double framesPerToken = static_cast<double>(promptFrames) / static_cast<double>(promptTokenCount);
    const double budget = std::floor(static_cast<double>(C::continuationSpanFrameBudget) * speed / framesPerToken);
    if (budget < static_cast<double>(cap)) cap = static_cast<int64_t>(budget);
  }
  return std::max<int64_t>(cap, 1);
}

int64_t nearestBoundaryEnd(const std::vector<int64_t>& tokens, int64_t minimumEnd, int64_t idealEnd, int64_t maxEnd,
                           int64_t searchRadius, const TokenSet& boundaryTokenIds) {
  int64_t best = -1;
  int64_t bestDistance = 0;
  const int64_t last = std::min(idealEnd + searchRadius, maxEnd);
  for (int64_t e = std::max(minimumEnd, idealEnd - searchRadius); e <= last; ++e) {
    if (e < 1 || e > static_cast<int64_t>(tokens.size())) continue;
    if (boundaryTokenIds.count(tokens[static_cast<std::size_t>(e - 1)]) == 0) continue;
    const int64_t distance = std::llabs(e - idealEnd);
    if (best < 0 || distance < bestDistance) {
      best = e;
      bestDistance = distance;
    }
  }
  if (best >= 0) return best;
  return std::min(std::max(idealEnd, minimumEnd), maxEnd);
}

std::vector<std::vector<int64_t>> chunks(const std::vector<int64_t>& tokenIds, int64_t maxTokens,
                                         const TokenSet& boundaryTokenIds) {
  const auto n = static_cast<int64_t>(tokenIds.size());
  maxTokens = std::max<int64_t>(maxTokens, 1);
  if (n <= maxTokens) {
    if (n == 0) return {};
    return {tokenIds};
  }
  const int64_t k = (n + maxTokens - 1) / maxTokens;
  std::vector<std::vector<int64_t>> out;
  int64_t start = 0;
  const auto emit = [&](int64_t end) {
    out.emplace_back(tokenIds.begin() + start, tokenIds.begin() + end);
    start = end;
  };
  for (int64_t i = 0; i + 1 < k; ++i) {
    const int64_t ideal =
        start + static_cast<int64_t>(std::round(static_cast<double>(n - start) / static_cast<double>(k - i)));
    const int64_t rest = k - i - 1;
    const int64_t minimumEnd = std::max(n - maxTokens * rest, start + 1);
    const int64_t maxEnd = std::min(n - rest, start + maxTokens);
    const int64_t radius = std::max<int64_t>(1, maxTokens / 4);
    emit(nearestBoundaryEnd(tokenIds, minimumEnd, ideal, maxEnd, radius, boundaryTokenIds));
  }
  emit(n);
  return out;
}

int64_t expectedPauseCount(const std::vector<int64_t>& tokens, const TokenSet& pauseTokenIds,
                           const TokenSet& boundaryTokenIds) {
  std::size_t end = tokens.size();
  while (end > 0 && boundaryTokenIds.count(tokens[end - 1]) != 0) --end;
  return std::count_if(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end),
                       [&](int64_t t) { return pauseTokenIds.count(t) != 0; });
}

bool endsWithPausePunctuation(const std::vector<int64_t>& tokens, const TokenSet& pauseTokenIds,
                              const TokenSet& boundaryTokenIds) {
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    const bool pause = pauseTokenIds.count(*it) != 0;
    if (boundaryTokenIds.count(*it) != 0 && !pause) continue;
    return pause;
  }
  return false;
}

std::vector<double> textPausePositions(std::string_view text) {
  const auto characters = unicode::characters(text);
  const std::size_t c = characters.size();
  std::vector<double> out;
  for (std::size_t i = 0; i < c;) {
    const std::string& ch = characters[i];
    if (ch == "." && i + 2 < c && characters[i + 1] == "." && characters[i + 2] == ".") {
      out.push_back(static_cast<double>(i) / static_cast<double>(c));
      i += 3;
      continue;
    }
    if (ch == "\u2026" || ch == "\"" || ch == "(" || ch == ")" || ch == "[" || ch == "]" || ch == "\u00AB" ||
        ch == "\u00BB") {
      out.push_back(static_cast<double>(i) / static_cast<double>(c));
    }
    ++i;
  }
  return out;
}

std::vector<int64_t> spanPauseAllowances(const std::vector<int64_t>& spanLengths, const std::vector<double>& positions) {
  if (spanLengths.empty()) return {};
  int64_t total = 0;
  for (int64_t length : spanLengths) total += length;
  std::vector<int64_t> out(spanLengths.size(), 0);
  if (total <= 0) return out;
  for (double p : positions) {
    const auto d = static_cast<int64_t>(p * static_cast<double>(total));
    std::size_t span = spanLengths.size() - 1;
    int64_t cumulative = 0;
    for (std::size_t s = 0; s < spanLengths.size(); ++s) {
      cumulative += spanLengths[s];
      if (cumulative > d) {
        span = s;
        break;
      }
    }
    ++out[span];
  }
  return out;
}

SpeechRuns speechRuns(std::span<const float> samples, int64_t sampleRate) {
  SpeechRuns out;
  if (sampleRate < 1 || samples.empty()) return out;
  out.windowSize = sampleRate < 100 ? 1 : sampleRate / 100;
  const auto count = static_cast<int64_t>(samples.size());
  if (count < out.windowSize) return out;
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (!(peak > 0)) return out;
  const auto minRun = std::max<int64_t>(
      1, static_cast<int64_t>(std::ceil(static_cast<double>(sampleRate) * 0.05 / static_cast<double>(out.windowSize))));
  const int64_t windows = count / out.windowSize;
  const float threshold = peak * peak * C::pauseFloorPowerRatio;
  int64_t open = -1;
  for (int64_t w = 0; w <= windows; ++w) {
    bool voiced = false;
    if (w < windows) {
      const float* window = samples.data() + w * out.windowSize;
      float sum = 0;
      for (int64_t i = 0; i < out.windowSize; ++i) sum += window[i] * window[i];
      voiced = sum / static_cast<float>(out.windowSize) > threshold;
    }
    if (voiced && open < 0) {
      open = w;
    } else if (!voiced && open >= 0) {
      if (w - open >= minRun) out.runs.emplace_back(open, w);
      open = -1;
    }
  }
  return out;
}

int64_t innerPauseCount(const SpeechRuns& runs, int64_t sampleRate) {
  if (runs.runs.size() < 2) return 0;
  const auto minGap = std::max<int64_t>(
      1, static_cast<int64_t>(std::ceil(static_cast<double>(sampleRate) * C::pauseMinimumSeconds /
                                        static_cast<double>(runs.windowSize))));
  int64_t count = 0;
  for (std::size_t i = 1; i < runs.runs.size(); ++i) {
    if (runs.runs[i].first - runs.runs[i - 1].second >= minGap) ++count;
  }
  return count;
}

std::pair<int64_t, int64_t> speechSlice(const SpeechRuns& runs, int64_t sampleCount, int64_t sampleRate,
                                        bool trimLeading, bool trimTrailing) {
  if (runs.runs.empty()) return {0, sampleCount};
  const auto margin = static_cast<int64_t>(static_cast<double>(sampleRate) * C::continuationCrossfadeSeconds);
  int64_t start = 0;
  if (trimLeading) start = std::max<int64_t>(runs.runs.front().first * runs.windowSize - margin, 0);
  int64_t end = sampleCount;
  if (trimTrailing) end = std::min(runs.runs.back().second * runs.windowSize + margin, sampleCount);
  return {start, std::max(end, start)};
}

void appendWithCrossfade(std::span<const float> slice, std::vector<float>& output, int64_t crossfadeSamples) {
  if (output.empty()) {
    output.assign(slice.begin(), slice.end());
    return;
  }
  if (slice.empty()) return;
  const int64_t n = std::min({crossfadeSamples, static_cast<int64_t>(output.size()), static_cast<int64_t>(slice.size())});
  if (n <= 0) {
    output.insert(output.end(), slice.begin(), slice.end());
    return;
  }
  const std::size_t base = output.size() - static_cast<std::size_t>(n);
  if (n == 1) {
    output[base] = (output[base] + slice[0]) * 0.5f;
  } else {
    for (int64_t i = 0; i < n; ++i) {
      const float w = static_cast<float>(i) / static_cast<float>(n - 1);
      output[base + i] = (1 - w) * output[base + i] + w * slice[static_cast<std::size_t>(i)];
    }
  }
  output.insert(output.end(), slice.begin() + n, slice.end());
}

}  // namespace sonveil::LuxTtsContinuation
