#include "sonveil/diarization/online/speaker_utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/number_format.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

namespace {

const AppLogger& speakerUtilitiesLogger() {
  static const AppLogger instance("SpeakerUtilities");
  return instance;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kMinMagnitude = 0.1f;

}  // namespace

SpeakerUtilities::SpeakerCreationParams::SpeakerCreationParams(std::string id, std::optional<std::string> name,
                                                               float duration, std::vector<float> embedding,
                                                               WallClockTime createdAt, WallClockTime updatedAt)
    : id(std::move(id)),
      name(name ? std::move(*name) : "Speaker " + this->id),
      duration(duration),
      embedding(std::move(embedding)),
      createdAt(createdAt),
      updatedAt(updatedAt) {}

float SpeakerUtilities::cosineDistance(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size() || a.empty() || b.empty()) {
    speakerUtilitiesLogger().error("Invalid embeddings: a.count=" + std::to_string(a.size()) +
                                   ", b.count=" + std::to_string(b.size()));
    return kInfinity;
  }
  const float dot = embeddingDot(a, b);
  const float sa = embeddingSumOfSquares(a);
  const float sb = embeddingSumOfSquares(b);
  if (!(sa > 0) || !(sb > 0)) {
    speakerUtilitiesLogger().warning("Zero magnitude embedding detected");
    return kInfinity;
  }
  const bool unitLength = std::fabs(sa - 1) <= 0.001f && std::fabs(sb - 1) <= 0.001f;
  const float similarity = unitLength ? dot : dot / (std::sqrt(sa) * std::sqrt(sb));
  if (similarity <= -1) return 2;
  if (similarity > 1) return 0;
  return 1 - similarity;
}

bool SpeakerUtilities::validateEmbedding(std::span<const float> embedding, float minMagnitude) {
  if (embedding.empty()) {
    speakerUtilitiesLogger().error("Empty embedding");
    return false;
  }
  const float magnitude = std::sqrt(embeddingSumOfSquares(embedding));
  if (!(minMagnitude < magnitude)) {
    speakerUtilitiesLogger().warning("Low magnitude embedding: " + platform::formatShortest(magnitude));
    return false;
  }
  if (std::any_of(embedding.begin(), embedding.end(), [](float v) { return !std::isfinite(v); })) {
    speakerUtilitiesLogger().error("Embedding contains NaN or Inf");
    return false;
  }
  return true;
}

SpeakerUtilities::AssignmentDecision SpeakerUtilities::shouldAssignSpeaker(float distance, float duration,
                                                                           const AssignmentConfig& config) {
  const float confidence = 1 - distance;
  if (distance < 0.2f) {
    return {true, duration >= config.minSpeakerDuration, confidence, "Very high confidence match"};
  }
  if (distance < config.maxDistanceForAssignment && duration >= config.minSegmentDuration) {
    return {true, duration >= config.minSpeakerDuration && distance <= config.maxDistanceForUpdate, confidence,
            "Sufficient confidence and duration"};
  }
  if (distance < config.maxDistanceForAssignment) return {false, false, confidence, "Duration too short"};
  return {false, false, confidence, "Distance too far"};
}

SpeakerUtilities::ClosestSpeaker SpeakerUtilities::findClosestSpeaker(std::span<const float> embedding,
                                                                      const std::vector<Speaker>& candidates) {
  ClosestSpeaker closest{std::nullopt, kInfinity};
  for (const Speaker& candidate : candidates) {
    const float distance = cosineDistance(embedding, candidate.currentEmbedding);
    if (distance < closest.distance) closest = {candidate, distance};
  }
  return closest;
}

SpeakerUtilities::SpeakerCreationResult SpeakerUtilities::validateSpeakerCreation(
    const std::string& id, const std::optional<std::string>& name, float duration, std::span<const float> embedding,
    const AssignmentConfig& config) {
  if (!(duration >= config.minSpeakerDuration)) {
    return {std::nullopt, "Duration " + platform::formatShortest(duration) + " < minimum " +
                              platform::formatShortest(config.minSpeakerDuration)};
  }
  if (!validateEmbedding(embedding, kMinMagnitude)) return {std::nullopt, "Invalid embedding: failed quality checks"};
  const WallClockTime createdAt = WallClockTime::now();
  const WallClockTime updatedAt = WallClockTime::now();
  return {SpeakerCreationParams(id, name, duration, guardedL2Normalized(embedding), createdAt, updatedAt), ""};
}

std::optional<Speaker> SpeakerUtilities::createSpeaker(const std::string& id, const std::optional<std::string>& name,
                                                       float duration, std::span<const float> embedding,
                                                       const AssignmentConfig& config) {
  SpeakerCreationResult result = validateSpeakerCreation(id, name, duration, embedding, config);
  if (!result.succeeded()) {
    speakerUtilitiesLogger().error("Failed to create speaker: " + result.failureReason);
    return std::nullopt;
  }
  const SpeakerCreationParams& p = *result.success;
  return Speaker(p.id, p.name, p.embedding, p.duration, p.createdAt, p.updatedAt, false);
}

std::optional<std::vector<float>> SpeakerUtilities::updateEmbedding(std::span<const float> current,
                                                                    std::span<const float> newEmbedding, float alpha) {
  if (current.empty() || current.size() != newEmbedding.size() || !validateEmbedding(newEmbedding, kMinMagnitude)) {
    speakerUtilitiesLogger().error("Invalid embeddings for update");
    return std::nullopt;
  }
  const std::vector<float> c = guardedL2Normalized(current);
  const std::vector<float> n = guardedL2Normalized(newEmbedding);
  std::vector<float> mixed(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) mixed[i] = alpha * c[i] + (1 - alpha) * n[i];
  return guardedL2Normalized(mixed);
}

std::optional<SpeakerUtilities::RawEmbeddingsUpdate> SpeakerUtilities::addRawEmbedding(
    std::vector<RawEmbedding> to, const Uuid& segmentId, std::span<const float> embedding, WallClockTime timestamp,
    int maxCapacity) {
  // Below a capacity of 1 there may be no entry to drop: refused like an unusable embedding.
  if (maxCapacity < 1 || !validateEmbedding(embedding, kMinMagnitude)) {
    speakerUtilitiesLogger().warning("Invalid embedding for segment " + segmentId.uuidString());
    return std::nullopt;
  }
  RawEmbedding entry(segmentId, guardedL2Normalized(embedding), timestamp);
  if (to.size() >= static_cast<std::size_t>(maxCapacity)) to.erase(to.begin());
  to.push_back(std::move(entry));
  const bool shouldRecalculate = to.size() > 2;
  return RawEmbeddingsUpdate{std::move(to), shouldRecalculate};
}

SpeakerUtilities::RawEmbeddingRemoval SpeakerUtilities::removeRawEmbedding(std::vector<RawEmbedding> from,
                                                                           const Uuid& segmentId) {
  const auto it = std::find_if(from.begin(), from.end(), [&](const RawEmbedding& raw) { return raw.segmentId() == segmentId; });
  if (it == from.end()) return {std::move(from), std::nullopt, false};
  RawEmbedding removed = *it;
  from.erase(it);
  const bool shouldRecalculate = !from.empty();
  return {std::move(from), std::move(removed), shouldRecalculate};
}

std::optional<SpeakerUtilities::SpeakerUpdateResult> SpeakerUtilities::updateSpeakerWithSegment(
    std::span<const float> currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
    float currentDuration, float segmentDuration, std::span<const float> segmentEmbedding, const Uuid& segmentId,
    float alpha, float minSegmentDuration) {
  if (!(segmentDuration >= minSegmentDuration) || !validateEmbedding(segmentEmbedding, kMinMagnitude)) {
    return std::nullopt;
  }
  const std::vector<float> normalized = guardedL2Normalized(segmentEmbedding);
  auto added = addRawEmbedding(currentRawEmbeddings, segmentId, normalized, WallClockTime::now(), 50);
  if (!added) return std::nullopt;
  return SpeakerUpdateResult{updateEmbedding(currentMainEmbedding, normalized, alpha), std::move(added->updated),
                             currentDuration + segmentDuration, added->shouldRecalculate};
}

SpeakerUtilities::MergedSpeakers SpeakerUtilities::mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw,
                                                                 float speaker1Duration,
                                                                 const std::vector<RawEmbedding>& speaker2Raw,
                                                                 float speaker2Duration, int maxCapacity) {
  std::vector<RawEmbedding> merged = speaker1Raw;
  merged.insert(merged.end(), speaker2Raw.begin(), speaker2Raw.end());
  const auto capacity = static_cast<std::size_t>(std::max(maxCapacity, 0));
  if (merged.size() > capacity) {
    std::stable_sort(merged.begin(), merged.end(),
                     [](const RawEmbedding& a, const RawEmbedding& b) { return a.timestamp() > b.timestamp(); });
    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(capacity), merged.end());
  }
  std::vector<std::span<const float>> embeddings;
  embeddings.reserve(merged.size());
  for (const RawEmbedding& raw : merged) embeddings.emplace_back(raw.embedding());
  std::optional<std::vector<float>> mean = normalizedMeanEmbedding(embeddings);
  return {std::move(merged), speaker1Duration + speaker2Duration, std::move(mean)};
}

std::optional<std::vector<float>> SpeakerUtilities::averageEmbeddings(const std::vector<std::vector<float>>& embeddings) {
  const std::vector<std::span<const float>> views(embeddings.begin(), embeddings.end());
  return normalizedMeanEmbedding(views);
}

}  // namespace sonveil
