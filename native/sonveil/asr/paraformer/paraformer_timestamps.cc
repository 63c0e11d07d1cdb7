#include <algorithm>
#include <cmath>

#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/paraformer/paraformer_timestamps.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

namespace {

constexpr int kUpsample = 3;
constexpr float kFireThreshold = 0.9999f;
constexpr double kSecondsPerStep = 0.02;
constexpr double kHopSec = 0.01;
constexpr int kSmoothWindow = 3;
constexpr int kMinRun = 3;
constexpr std::string_view kWordBoundary = "\u2581";
constexpr std::string_view kContinuation = "@@";

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string withoutLeadingBoundary(const std::string& text) {
  return text.starts_with(kWordBoundary) ? text.substr(kWordBoundary.size()) : text;
}

}  // namespace

std::vector<int> ParaformerTimestamps::cifWoHiddenFireIndices(std::span<const float> alphas, float threshold) {
  std::vector<int> fires;
  float sum = 0;
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    sum += alphas[i];
    if (sum >= threshold) {
      fires.push_back(static_cast<int>(i));
      sum -= 1.0f;
    }
  }
  return fires;
}

std::vector<float> ParaformerTimestamps::energyEnvelope(std::span<const float> audio, int sampleRate, double hopSec) {
  const auto hop = std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate * hopSec));
  if (hop >= audio.size()) return {};
  std::vector<float> envelope;
  envelope.reserve(audio.size() / hop);
  for (std::size_t start = 0; start + hop <= audio.size(); start += hop) {
    float sum = 0;
    for (std::size_t i = start; i < start + hop; ++i) sum += audio[i] * audio[i];
    envelope.push_back(std::sqrt(sum / static_cast<float>(hop)));
  }
  return envelope;
}

std::vector<float> ParaformerTimestamps::smooth(const std::vector<float>& values, int window) {
  const auto count = static_cast<int>(values.size());
  if (window <= 1 || window >= count) return values;
  const int half = window / 2;
  std::vector<float> out(values.size());
  for (int i = 0; i < count; ++i) {
    const int from = std::max(i - half, 0);
    const int to = std::min(i + half, count - 1);
    float sum = 0;
    for (int j = from; j <= to; ++j) sum += values[static_cast<std::size_t>(j)];
    out[static_cast<std::size_t>(i)] = sum / static_cast<float>(to - from + 1);
  }
  return out;
}

float ParaformerTimestamps::percentile(std::vector<float> values, float q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto last = static_cast<int64_t>(values.size()) - 1;
  const auto index = std::clamp<int64_t>(static_cast<int64_t>(static_cast<float>(last) * q), 0, last);
  return values[static_cast<std::size_t>(index)];
}

std::optional<std::pair<double, double>> ParaformerTimestamps::energySpan(double from, double to, double centroid,
                                                                       const std::vector<float>& env, double hopSec,
                                                                       float threshold, int minRun) {
  if (env.empty() || !(hopSec > 0) || !(from < to) || minRun <= 0) return std::nullopt;
  const auto last = static_cast<int64_t>(env.size()) - 1;
  const int64_t a = std::max<int64_t>(static_cast<int64_t>(from / hopSec), 0);
  const int64_t b = std::min(std::max<int64_t>(static_cast<int64_t>(to / hopSec), a), last);
  if (b < a) return std::nullopt;

  std::vector<std::pair<int64_t, int64_t>> runs;
  int64_t runStart = -1;  // none open
  const auto close = [&](int64_t end) {
    if (runStart >= 0 && end - runStart + 1 >= minRun) runs.emplace_back(runStart, end);
    runStart = -1;
  };
  for (int64_t i = a; i <= b; ++i) {
    if (env[static_cast<std::size_t>(i)] > threshold) {
      if (runStart < 0) runStart = i;
    } else {
      close(i - 1);
    }
  }
  close(b);
  if (runs.empty()) return std::nullopt;

  const auto center = static_cast<int64_t>(centroid / hopSec);
  const auto distance = [&](const std::pair<int64_t, int64_t>& run) {
    const int64_t d = run.first + run.second - 2 * center;
    return d < 0 ? -d : d;
  };
  auto best = runs.begin();
  for (auto it = runs.begin() + 1; it != runs.end(); ++it) {
    if (distance(*it) < distance(*best)) best = it;
  }
  return std::make_pair(static_cast<double>(best->first) * hopSec, static_cast<double>(best->second) * hopSec);
}

std::vector<int> ParaformerTimestamps::timestampFires(std::span<const float> alphas, std::size_t pieceCount) {
  std::vector<float> upsampled;
  upsampled.reserve(alphas.size() * kUpsample + 1);
  for (float alpha : alphas) upsampled.insert(upsampled.end(), kUpsample, alpha);
  upsampled.push_back(ParaformerConfig::cifTailThreshold);

  const std::size_t wanted = pieceCount + 1;
  std::vector<int> fires = cifWoHiddenFireIndices(upsampled, kFireThreshold);
  if (fires.size() == wanted) return fires;
  float sum = 0;
  for (float w : upsampled) sum += w;
  const float scale = static_cast<float>(wanted) / std::max(sum, 1e-6f);
  for (float& w : upsampled) w *= scale;
  return cifWoHiddenFireIndices(upsampled, kFireThreshold);
}

std::vector<TimestampedSegment> ParaformerTimestamps::timestampSegments(const std::vector<std::string>& pieces,
                                                                     std::span<const float> alphas,
                                                                     std::span<const float> audio) {
  if (pieces.empty()) return {};
  const std::vector<int> fires = timestampFires(alphas, pieces.size());
  if (fires.size() < 2) return {};

  std::vector<double> times(fires.size());
  for (std::size_t k = 0; k < fires.size(); ++k) times[k] = fires[k] * kSecondsPerStep;
  const double duration = static_cast<double>(audio.size()) / ParaformerConfig::sampleRate;

  const std::vector<float> env = smooth(energyEnvelope(audio, ParaformerConfig::sampleRate, kHopSec), kSmoothWindow);
  const float floor = env.empty() ? 1e-4f : std::max(percentile(env, 0.1f) * 2.5f, 1e-4f);

  const std::size_t n = std::min(times.size() - 1, pieces.size());
  std::vector<float> gaps;
  for (std::size_t k = 1; k < n; ++k) gaps.push_back(static_cast<float>(times[k] - times[k - 1]));
  const double typical = gaps.empty() ? static_cast<double>(0.6f) : static_cast<double>(2.0f * percentile(gaps, 0.5f));

  std::vector<std::pair<double, double>> spans;
  double prevEnd = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double c = times[i];
    const double length = i + 1 < n ? times[i + 1] - c : std::min(std::max(typical, 0.4), duration - c);
    const double windowEnd = std::min(c + 1.5 * length + 0.15, duration);
    auto span = energySpan(prevEnd, windowEnd, c, env, kHopSec, floor, kMinRun);
    if (!span) span = std::make_pair(prevEnd, std::min(prevEnd + std::max(length, 0.1), duration));
    spans.push_back(*span);
    prevEnd = span->second;
  }

  std::vector<TimestampedSegment> segments;
  for (std::size_t i = 0; i < n; ++i) {
    std::string text = pieces[i];
    const double start = spans[i].first;
    double end = spans[i].second;
    while (endsWith(text, kContinuation)) {
      text.resize(text.size() - kContinuation.size());
      if (i + 1 >= n) break;
      ++i;
      text += withoutLeadingBoundary(pieces[i]);
      end = spans[i].second;
    }
    text = withoutLeadingBoundary(text);
    if (!text.empty()) segments.push_back({std::max(start, 0.0), end, std::move(text)});
  }
  return segments;
}

std::vector<TimestampedSegment> ParaformerManager::decodeWithTimestamps(const coreml::MLMultiArray& logits,
                                                                        int tokenCount,
                                                                        std::span<const float> alphas,
                                                                        std::span<const float> audio) const {
  std::vector<std::string> pieces;
  for (int id : LogitsArgmax::argmaxPerFrame(logits, tokenCount)) {
    if (id <= ParaformerConfig::eosId) continue;
    const auto piece = models_.vocabulary.find(id);
    if (piece != models_.vocabulary.end() && !piece->second.empty()) pieces.push_back(piece->second);
  }
  return ParaformerTimestamps::timestampSegments(pieces, alphas, audio);
}

}  // namespace sonveil
