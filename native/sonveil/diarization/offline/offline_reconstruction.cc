#include "sonveil/diarization/offline/offline_reconstruction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "sonveil/runtime/timing_text.h"

namespace sonveil {

namespace {

std::string speakerName(int cluster) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "S%d", cluster + 1);
  return buffer;
}

void stableSortByStart(std::vector<TimedSpeakerSegment>& segments) {
  std::stable_sort(segments.begin(), segments.end(),
                   [](const TimedSpeakerSegment& a, const TimedSpeakerSegment& b) {
                     return a.startTimeSeconds < b.startTimeSeconds;
                   });
}

}  // namespace

std::vector<TimedSpeakerSegment> OfflineReconstruction::buildSegments(
    const SegmentationOutput& segmentation, const std::vector<std::vector<int>>& hardClusters,
    const std::vector<std::vector<double>>& centroids, const SpanEmbedder& spanEmbedder) const {
  const double frameDuration = segmentation.frameDuration;
  if (segmentation.numChunks < 1 || segmentation.numFrames < 1 || !(frameDuration > 0)) return {};
  const auto numChunks = static_cast<std::size_t>(segmentation.numChunks);

  auto windowOffset = [&](std::size_t i) {
    return i < segmentation.chunkOffsets.size()
               ? segmentation.chunkOffsets[i]
               : static_cast<double>(i) * config.segmentation.windowDurationSeconds;
  };
  double audioEnd = 0.0;
  for (std::size_t i = 0; i < numChunks; ++i) {
    audioEnd = std::max(audioEnd, windowOffset(i) + static_cast<double>(segmentation.numFrames) *
                                                        frameDuration);
  }
  const auto T = static_cast<std::size_t>(std::max(std::ceil(audioEnd / frameDuration), 1.0));
  const std::size_t K = std::max<std::size_t>(centroids.size(), 1);

  std::vector<std::vector<double>> activationSums(T, std::vector<double>(K, 0.0));
  std::vector<std::vector<double>> activationCounts(T, std::vector<double>(K, 0.0));
  std::vector<double> weightSums(T, 0.0), coverage(T, 0.0);
  std::vector<double> activation(K);

  for (std::size_t i = 0; i < numChunks && i < segmentation.speakerWeights.size(); ++i) {
    const auto& window = segmentation.speakerWeights[i];
    if (window.empty()) continue;
    const std::vector<int> slotClusters =
        i < hardClusters.size()
            ? hardClusters[i]
            : std::vector<int>(static_cast<std::size_t>(std::max<int64_t>(segmentation.numSpeakers, 0)), -2);
    const double offset = windowOffset(i);
    for (std::size_t f = 0; f < window.size(); ++f) {
      const auto& row = window[f];
      const double position = (offset + static_cast<double>(f) * frameDuration) / frameDuration;
      const double rounded = std::round(position);
      const std::size_t g = rounded <= 0 ? 0
                            : rounded >= static_cast<double>(T - 1)
                                ? T - 1
                                : static_cast<std::size_t>(rounded);
      std::fill(activation.begin(), activation.end(), 0.0);
      const std::size_t slots = std::min(slotClusters.size(), row.size());
      for (std::size_t s = 0; s < slots; ++s) {
        const int c = slotClusters[s];
        if (c < 0 || static_cast<std::size_t>(c) >= K) continue;
        const double w = row[s];
        if (w > activation[static_cast<std::size_t>(c)]) activation[static_cast<std::size_t>(c)] = w;
      }
      double total = 0.0;
      for (float w : row) total += static_cast<double>(w);
      weightSums[g] += total;
      coverage[g] += 1.0;
      for (std::size_t k = 0; k < K; ++k) {
        if (activation[k] > 0) {
          activationSums[g][k] += activation[k];
          activationCounts[g][k] += 1.0;
        }
      }
    }
  }

  std::vector<std::vector<double>> meanActivations(T, std::vector<double>(K, 0.0));
  for (std::size_t t = 0; t < T; ++t) {
    for (std::size_t k = 0; k < K; ++k) {
      if (activationCounts[t][k] != 0) meanActivations[t][k] = activationSums[t][k] / activationCounts[t][k];
    }
  }

  const int maxSpeakers = static_cast<int>(
      std::min<int64_t>(segmentation.numSpeakers, static_cast<int64_t>(K)));
  std::vector<int> speakerCountPerFrame(T, 0);
  std::map<int, int64_t> histogram;
  for (std::size_t t = 0; t < T; ++t) {
    if (coverage[t] <= 0) continue;
    // Halves go to the even neighbour (default rounding mode).
    const double estimate = std::nearbyint(weightSums[t] / coverage[t]);
    const int count = static_cast<int>(std::min<double>(std::max(estimate, 0.0), std::max(maxSpeakers, 0)));
    speakerCountPerFrame[t] = count;
    ++histogram[count];
  }
  if (!histogram.empty()) {
    std::string text = "Speaker-count histogram ";
    bool first = true;
    for (const auto& [count, frames] : histogram) {
      text += (first ? "" : ", ") + std::to_string(count) + ":" + std::to_string(frames);
      first = false;
    }
    logger.debug(text);
  }

  std::vector<std::vector<int>> perFrameClusters(T);
  std::vector<int> order(K);
  for (std::size_t t = 0; t < T; ++t) {
    const int n = speakerCountPerFrame[t];
    if (n < 1) continue;
    std::iota(order.begin(), order.end(), 0);
    const auto& sums = activationSums[t];
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return sums[static_cast<std::size_t>(a)] > sums[static_cast<std::size_t>(b)];
    });
    perFrameClusters[t].assign(order.begin(),
                               order.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min<std::size_t>(static_cast<std::size_t>(n), K)));
  }

  if (config.zeroVoteReembed.enabled && spanEmbedder && !centroids.empty()) {
    applyZeroVoteReembed(perFrameClusters, speakerCountPerFrame, activationSums, frameDuration,
                         centroids, spanEmbedder);
  }

  std::vector<TimedSpeakerSegment> raw;
  std::map<int, Accumulator> open;
  for (std::size_t t = 0; t < T; ++t) {
    const double s = static_cast<double>(t) * frameDuration;
    const double e = s + frameDuration;
    const std::vector<int>& active = perFrameClusters[t];
    for (auto it = open.begin(); it != open.end();) {
      if (std::find(active.begin(), active.end(), it->first) == active.end()) {
        appendSegment(it->first, it->second, s, centroids, raw);
        it = open.erase(it);
      } else {
        ++it;
      }
    }
    for (int c : active) {
      const double score = c >= 0 && static_cast<std::size_t>(c) < K
                               ? meanActivations[t][static_cast<std::size_t>(c)]
                               : 0.0;
      auto it = open.find(c);
      if (it != open.end()) {
        it->second.end = e;
        it->second.scoreSum += score;
        it->second.frameCount += 1;
      } else {
        open.emplace(c, Accumulator{s, e, score, 1});
      }
    }
  }
  for (const auto& [cluster, accumulator] : open) {
    appendSegment(cluster, accumulator, accumulator.end, centroids, raw);
  }

  const double gap = std::max(config.postProcessing.minGapDurationSeconds,
                              config.segmentation.minDurationOff);
  return sanitize(mergeSegments(raw, gap));
}

void OfflineReconstruction::appendSegment(int cluster, const Accumulator& accumulator,
                                          double endTime,
                                          const std::vector<std::vector<double>>& centroids,
                                          std::vector<TimedSpeakerSegment>& output) {
  if (!(accumulator.start < endTime)) return;
  const double mean = accumulator.scoreSum / static_cast<double>(std::max<int64_t>(accumulator.frameCount, 1));
  const auto quality = static_cast<float>(std::min(std::max(mean, 0.0), 1.0));
  std::vector<float> embedding;
  if (cluster >= 0 && static_cast<std::size_t>(cluster) < centroids.size()) {
    const auto& centroid = centroids[static_cast<std::size_t>(cluster)];
    embedding.assign(centroid.begin(), centroid.end());
  } else if (!centroids.empty()) {
    embedding.assign(centroids.front().size(), 0.0f);
  }
  output.emplace_back(speakerName(cluster), std::move(embedding),
                      static_cast<float>(accumulator.start), static_cast<float>(endTime), quality);
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::mergeSegments(
    const std::vector<TimedSpeakerSegment>& segments, double gapThreshold) const {
  if (segments.empty()) return {};
  std::vector<TimedSpeakerSegment> sorted = segments;
  stableSortByStart(sorted);
  std::vector<TimedSpeakerSegment> out;
  TimedSpeakerSegment current = sorted.front();
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const TimedSpeakerSegment& next = sorted[i];
    const double gap = static_cast<double>(next.startTimeSeconds) -
                       static_cast<double>(current.endTimeSeconds);
    if (next.speakerId == current.speakerId && gap <= gapThreshold) {
      const float dA = current.endTimeSeconds - current.startTimeSeconds;
      const float dB = next.endTimeSeconds - next.startTimeSeconds;
      const double total = static_cast<double>(dA) + static_cast<double>(dB);
      float quality;
      if (total > 0) {
        const double weighted = (static_cast<double>(dA) * current.qualityScore +
                                 static_cast<double>(dB) * next.qualityScore) /
                                total;
        quality = static_cast<float>(std::min(std::max(weighted, 0.0), 1.0));
      } else {
        quality = std::min(std::max((current.qualityScore + next.qualityScore) * 0.5f, 0.0f), 1.0f);
      }
      current = TimedSpeakerSegment(current.speakerId, current.embedding, current.startTimeSeconds,
                                    std::max(current.endTimeSeconds, next.endTimeSeconds), quality);
    } else {
      out.push_back(current);
      current = next;
    }
  }
  out.push_back(current);
  return out;
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::sanitize(
    std::vector<TimedSpeakerSegment> segments) const {
  stableSortByStart(segments);
  const float minimum = std::max(static_cast<float>(config.embedding.minSegmentDurationSeconds),
                                 static_cast<float>(config.segmentation.minDurationOn));
  std::vector<TimedSpeakerSegment> kept;
  for (auto& segment : segments) {
    if (segment.endTimeSeconds - segment.startTimeSeconds >= minimum) kept.push_back(std::move(segment));
  }
  return config.postProcessing.exclusiveSegments ? excludeOverlaps(kept) : kept;
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::excludeOverlaps(
    const std::vector<TimedSpeakerSegment>& segments) const {
  const auto minimum = static_cast<float>(config.embedding.minSegmentDurationSeconds);
  std::vector<TimedSpeakerSegment> out;
  for (const auto& segment : segments) {
    const float start = out.empty() ? segment.startTimeSeconds
                                    : std::max(segment.startTimeSeconds, out.back().endTimeSeconds);
    const float end = segment.endTimeSeconds;
    if (end <= start || end - start < minimum) continue;
    const float untrimmed = end - segment.startTimeSeconds;
    const float factor = untrimmed > 0 ? (end - start) / untrimmed : 1.0f;
    const float quality = std::max(std::min(segment.qualityScore * factor, 1.0f), 0.0f);
    out.emplace_back(segment.speakerId, segment.embedding, start, end, quality);
  }
  return out;
}

std::map<std::string, std::vector<float>> OfflineReconstruction::buildSpeakerDatabase(
    const std::vector<TimedSpeakerSegment>& segments) const {
  std::map<std::string, std::pair<std::vector<float>, int64_t>> sums;
  for (const auto& segment : segments) {
    auto [it, inserted] = sums.try_emplace(segment.speakerId, segment.embedding, 1);
    if (inserted) continue;
    auto& [sum, count] = it->second;
    for (std::size_t i = 0; i < sum.size() && i < segment.embedding.size(); ++i) {
      sum[i] += segment.embedding[i];
    }
    ++count;
  }
  std::map<std::string, std::vector<float>> database;
  for (auto& [speaker, entry] : sums) {
    const float scale = 1.0f / static_cast<float>(entry.second);
    for (float& v : entry.first) v *= scale;
    database.emplace(speaker, std::move(entry.first));
  }
  return database;
}

void OfflineReconstruction::applyZeroVoteReembed(
    std::vector<std::vector<int>>& perFrameClusters, const std::vector<int>& speakerCountPerFrame,
    const std::vector<std::vector<double>>& activationSums, double frameDuration,
    const std::vector<std::vector<double>>& centroids, const SpanEmbedder& spanEmbedder) const {
  const auto runs = ZeroVoteReembedder::detectRuns(speakerCountPerFrame, activationSums,
                                                   frameDuration,
                                                   config.zeroVoteReembed.minDurationSeconds);
  for (const auto& [a, b] : runs) {
    const double t0 = static_cast<double>(a) * frameDuration;
    const double t1 = static_cast<double>(b) * frameDuration;
    const std::string span =
        "Zero-vote re-embed [" + decimalText(t0, 2) + "s\u2013" + decimalText(t1, 2) + "s]: ";
    std::optional<ZeroVoteReembedder::Assignment> chosen;
    if (auto embedding = spanEmbedder(t0, t1)) {
      chosen = ZeroVoteReembedder::assignment(std::vector<double>(embedding->begin(), embedding->end()),
                                              centroids);
    }
    if (!chosen) {
      logger.warning(span + "embedding failed; keeping tie-break assignment");
      continue;
    }
    for (int64_t f = a; f < b; ++f) perFrameClusters[static_cast<std::size_t>(f)] = {chosen->index};
    std::string cosines;
    for (std::size_t i = 0; i < chosen->similarities.size(); ++i) {
      cosines += (i ? ", " : "") + decimalText(chosen->similarities[i], 3);
    }
    logger.info(span + "assigned " + speakerName(chosen->index) + " (cosines [" + cosines + "])");
  }
}

std::vector<std::pair<int64_t, int64_t>> ZeroVoteReembedder::detectRuns(
    const std::vector<int>& speakerCountPerFrame,
    const std::vector<std::vector<double>>& activationSums, double frameDuration,
    double minDurationSeconds) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  const std::size_t frames = std::min(speakerCountPerFrame.size(), activationSums.size());
  if (!(frameDuration > 0) || frames == 0) return runs;
  auto zeroVote = [&](std::size_t t) {
    if (speakerCountPerFrame[t] != 1) return false;
    return std::all_of(activationSums[t].begin(), activationSums[t].end(),
                       [](double v) { return v == 0.0; });
  };
  std::size_t t = 0;
  while (t < frames) {
    if (!zeroVote(t)) {
      ++t;
      continue;
    }
    std::size_t end = t;
    while (end < frames && zeroVote(end)) ++end;
    if (static_cast<double>(end - t) * frameDuration >= minDurationSeconds) {
      runs.emplace_back(static_cast<int64_t>(t), static_cast<int64_t>(end));
    }
    t = end;
  }
  return runs;
}

std::optional<ZeroVoteReembedder::Assignment> ZeroVoteReembedder::assignment(
    const std::vector<double>& embedding, const std::vector<std::vector<double>>& centroids) {
  if (embedding.empty() || centroids.empty()) return std::nullopt;
  for (double v : embedding) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  for (const auto& c : centroids) {
    if (c.size() != embedding.size()) return std::nullopt;
  }
  double embeddingNorm = 0.0;
  for (double v : embedding) embeddingNorm += v * v;
  Assignment result;
  double best = 0.0;
  for (std::size_t k = 0; k < centroids.size(); ++k) {
    double dot = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < embedding.size(); ++i) {
      dot += embedding[i] * centroids[k][i];
      norm += centroids[k][i] * centroids[k][i];
    }
    const double cosine = dot / std::sqrt(embeddingNorm * norm);
    if (!std::isfinite(cosine)) return std::nullopt;
    result.similarities.push_back(cosine);
    if (k == 0 || cosine > best) {
      best = cosine;
      result.index = static_cast<int>(k);
    }
  }
  return result;
}

}  // namespace sonveil
