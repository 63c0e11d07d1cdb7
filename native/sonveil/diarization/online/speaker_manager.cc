#include "sonveil/diarization/online/speaker_manager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/base/number_format.h"
#include "sonveil/diarization/online/speaker_utilities.h"

namespace sonveil {

namespace {

constexpr float kNoMatchDistance = std::numeric_limits<float>::infinity();
constexpr float kUpdateAlpha = 0.9f;

std::string shortest(float value) { return platform::formatShortest(value); }

// The id after `id`; the largest id has none and stays.
int64_t following(int64_t id) { return id < std::numeric_limits<int64_t>::max() ? id + 1 : id; }

}  // namespace

SpeakerManager::SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                               float minEmbeddingUpdateDuration)
    : speakerThreshold(speakerThreshold),
      embeddingThreshold(embeddingThreshold),
      minSpeechDuration(minSpeechDuration),
      minEmbeddingUpdateDuration(minEmbeddingUpdateDuration) {}

// MARK: - Matching

SpeakerManager::Match SpeakerManager::closestSpeaker(std::span<const float> embedding) const {
  Match best{std::nullopt, kNoMatchDistance};
  for (const auto& [id, speaker] : speakerDatabase_) {
    const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
    if (distance < best.distance) best = {id, distance};
  }
  return best;
}

std::optional<Speaker> SpeakerManager::assignSpeaker(std::span<const float> embedding, float speechDuration,
                                                     float /*confidence*/, std::optional<float> thresholdOverride,
                                                     const std::optional<std::string>& /*newName*/) {
  if (embedding.size() != embeddingSize) {
    logger_.error("Invalid embedding size: " + std::to_string(embedding.size()));
    return std::nullopt;
  }
  const std::vector<float> normalized = guardedL2Normalized(embedding);
  const float threshold = thresholdOverride.value_or(speakerThreshold);
  const Match closest = closestSpeaker(normalized);
  if (closest.id && closest.distance < threshold) {
    updateExistingSpeaker(*closest.id, normalized, speechDuration, closest.distance);
    return getSpeaker(*closest.id);
  }
  if (speechDuration >= minSpeechDuration) {
    return getSpeaker(createNewSpeaker(normalized, speechDuration, closest.distance));
  }
  logger_.debug("Audio segment too short (" + shortest(speechDuration) + "s) to create new speaker");
  return std::nullopt;
}

void SpeakerManager::updateExistingSpeaker(const std::string& id, std::span<const float> embedding, float duration,
                                           float distance) {
  const auto it = speakerDatabase_.find(id);
  if (it == speakerDatabase_.end()) {
    logger_.error("Speaker " + id + " not found in database");
    return;
  }
  Speaker& speaker = it->second;
  if (distance < embeddingThreshold) {
    if (!(embeddingSumOfSquares(embedding) > 0.01f)) return;
    speaker.updateMainEmbedding(duration, embedding, Uuid::random(), kUpdateAlpha);
  } else {
    speaker.duration += duration;
    speaker.updatedAt = WallClockTime::now();
  }
}

std::string SpeakerManager::createNewSpeaker(std::span<const float> embedding, float duration, float distanceToClosest,
                                             const std::optional<std::string>& name, bool isPermanent) {
  const std::vector<float> normalized = guardedL2Normalized(embedding);
  // The counter may lag behind ids that known-speaker loading left in place: never reuse one.
  while (speakerDatabase_.count(std::to_string(nextSpeakerId_)) > 0 && nextSpeakerId_ < std::numeric_limits<int64_t>::max()) {
    ++nextSpeakerId_;
  }
  const int64_t number = nextSpeakerId_;
  const std::string id = std::to_string(number);
  nextSpeakerId_ = following(number);
  highestSpeakerId_ = std::max(highestSpeakerId_, number);

  Speaker speaker(id, name.value_or("Speaker " + id), normalized, duration, std::nullopt, std::nullopt, isPermanent);
  speaker.addRawEmbedding(RawEmbedding(Uuid::random(), normalized, WallClockTime::now()));
  speakerDatabase_.insert_or_assign(id, std::move(speaker));
  logger_.info("Created new speaker " + id + " (distance to closest: " + shortest(distanceToClosest) + ")");
  return id;
}

SpeakerManager::Match SpeakerManager::findSpeaker(std::span<const float> embedding,
                                                  std::optional<float> thresholdOverride) const {
  const Match closest = closestSpeaker(embedding);
  if (closest.id && closest.distance <= thresholdOverride.value_or(speakerThreshold)) return closest;
  return {std::nullopt, kNoMatchDistance};
}

std::vector<SpeakerManager::IdDistance> SpeakerManager::findMatchingSpeakers(
    std::span<const float> embedding, std::optional<float> thresholdOverride) const {
  const float threshold = thresholdOverride.value_or(speakerThreshold);
  std::vector<IdDistance> matches;
  for (const auto& [id, speaker] : speakerDatabase_) {
    const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
    if (distance <= threshold) matches.push_back({id, distance});
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const IdDistance& a, const IdDistance& b) { return a.distance < b.distance; });
  return matches;
}

std::vector<std::string> SpeakerManager::findSpeakers(const std::function<bool(const Speaker&)>& predicate) const {
  std::vector<std::string> ids;
  for (const auto& [id, speaker] : speakerDatabase_) {
    if (predicate(speaker)) ids.push_back(id);
  }
  return ids;
}

// MARK: - Loading and editing

void SpeakerManager::initializeKnownSpeakers(const std::vector<Speaker>& speakers, SpeakerInitializationMode mode,
                                             bool preserveIfPermanent) {
  if (mode == SpeakerInitializationMode::reset) reset(preserveIfPermanent);
  int64_t maxId = 0;
  for (const Speaker& given : speakers) {
    const std::string& id = given.id();
    if (given.currentEmbedding.size() != embeddingSize) {
      logger_.warning("Skipping speaker " + id + " - invalid embedding size: " +
                      std::to_string(given.currentEmbedding.size()));
      continue;
    }
    const auto existing = speakerDatabase_.find(id);
    if (existing == speakerDatabase_.end()) {
      speakerDatabase_.insert_or_assign(id, given);
    } else if (mode == SpeakerInitializationMode::merge) {
      if (preserveIfPermanent && existing->second.isPermanent) {
        logger_.warning("Failed to merge Speaker " + id + " into Speaker " + id +
                        " because the existing speaker is permanent. Skipping");
        continue;
      }
      logger_.warning("Speaker " + id + " is already initialized. Merging with old speaker.");
      existing->second.mergeWith(given, given.name);
    } else if (mode == SpeakerInitializationMode::skip) {
      logger_.warning("Speaker " + id + " is already initialized. Skipping new speaker.");
      continue;
    } else {
      if (preserveIfPermanent && existing->second.isPermanent) {
        logger_.warning("Failed to overwrite Speaker " + id + " because it is permanent. Skipping");
        continue;
      }
      logger_.warning("Speaker " + id + " is already initialized. Overwriting old speaker.");
      existing->second = given;
    }
    if (const auto number = numericSpeakerId(id)) maxId = std::max(maxId, *number);
    logger_.info("Initialized known speaker: " + id + " with " + std::to_string(given.rawEmbeddings.size()) +
                 " raw embeddings");
  }
  highestSpeakerId_ = maxId;
  nextSpeakerId_ = following(maxId);
  logger_.info("Initialized with " + std::to_string(speakerDatabase_.size()) + " known speakers, next ID will be: " +
               std::to_string(nextSpeakerId_));
}

void SpeakerManager::reset(bool keepIfPermanent) {
  if (!keepIfPermanent) {
    speakerDatabase_.clear();
    highestSpeakerId_ = 0;
  } else {
    std::erase_if(speakerDatabase_, [](const auto& entry) { return !entry.second.isPermanent; });
    int64_t highest = 0;
    for (const auto& [id, speaker] : speakerDatabase_) {
      if (const auto number = numericSpeakerId(id)) highest = std::max(highest, *number);
    }
    highestSpeakerId_ = highest;
  }
  nextSpeakerId_ = following(highestSpeakerId_);
  logger_.info("Speaker database reset");
}

void SpeakerManager::upsertSpeaker(const Speaker& speaker) {
  upsertSpeaker(speaker.id(), speaker.name, speaker.currentEmbedding, speaker.duration, speaker.rawEmbeddings,
                speaker.updateCount, speaker.createdAt, speaker.updatedAt, speaker.isPermanent);
}

void SpeakerManager::upsertSpeaker(const std::string& id, const std::optional<std::string>& name,
                                   std::span<const float> currentEmbedding, float duration,
                                   const std::vector<RawEmbedding>& rawEmbeddings, int64_t updateCount,
                                   std::optional<WallClockTime> createdAt, std::optional<WallClockTime> updatedAt,
                                   bool isPermanent) {
  const WallClockTime now = WallClockTime::now();
  if (const auto existing = speakerDatabase_.find(id); existing != speakerDatabase_.end()) {
    Speaker& speaker = existing->second;
    speaker.currentEmbedding.assign(currentEmbedding.begin(), currentEmbedding.end());
    speaker.duration = duration;
    speaker.rawEmbeddings = rawEmbeddings;
    speaker.updateCount = updateCount;
    speaker.updatedAt = updatedAt.value_or(now);
    if (name) speaker.name = *name;
    if (isPermanent) speaker.isPermanent = true;
    logger_.info("Updated existing speaker: " + id);
    return;
  }
  Speaker speaker(id, name.value_or(id), currentEmbedding, duration, createdAt, updatedAt, isPermanent);
  speaker.rawEmbeddings = rawEmbeddings;
  speaker.updateCount = updateCount;
  speakerDatabase_.insert_or_assign(id, std::move(speaker));
  if (const auto number = numericSpeakerId(id)) {
    highestSpeakerId_ = std::max(highestSpeakerId_, *number);
    nextSpeakerId_ = std::max(nextSpeakerId_, following(*number));
  }
  logger_.info("Inserted new speaker: " + id);
}

void SpeakerManager::makeSpeakerPermanent(const std::string& id) {
  const auto it = speakerDatabase_.find(id);
  if (it == speakerDatabase_.end()) {
    logger_.warning("Failed to mark speaker " + id + " as permanent (speaker not found).");
    return;
  }
  logger_.info("Marking speaker " + id + " as permanent.");
  it->second.isPermanent = true;
}

void SpeakerManager::revokePermanence(const std::string& id) {
  const auto it = speakerDatabase_.find(id);
  if (it == speakerDatabase_.end()) {
    logger_.warning("Failed to revoke permanence from speaker " + id + " (speaker not found).");
    return;
  }
  logger_.info("Revoking permanence from speaker " + id + ".");
  it->second.isPermanent = false;
}

void SpeakerManager::resetPermanentFlags() {
  for (auto& entry : speakerDatabase_) entry.second.isPermanent = false;
}

void SpeakerManager::mergeSpeaker(const std::string& sourceId, const std::string& destinationId,
                                  const std::optional<std::string>& mergedName, bool stopIfPermanent) {
  if (sourceId == destinationId) return;
  const auto source = speakerDatabase_.find(sourceId);
  const auto destination = speakerDatabase_.find(destinationId);
  if (source == speakerDatabase_.end() || destination == speakerDatabase_.end()) return;
  if (stopIfPermanent && source->second.isPermanent) return;
  destination->second.mergeWith(source->second, mergedName);
  speakerDatabase_.erase(source);
}

std::vector<SpeakerManager::MergePair> SpeakerManager::findMergeablePairs(std::optional<float> thresholdOverride,
                                                                          bool excludeIfBothPermanent) const {
  std::vector<MergePair> pairs;
  if (speakerDatabase_.empty()) return pairs;
  const float threshold = thresholdOverride.value_or(speakerThreshold);
  std::vector<std::string> ids;
  for (const auto& entry : speakerDatabase_) ids.push_back(entry.first);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      const Speaker& a = speakerDatabase_.at(ids[i]);
      const Speaker& b = speakerDatabase_.at(ids[j]);
      if (excludeIfBothPermanent && a.isPermanent && b.isPermanent) {
        logger_.info("findMergeablePairs: Skipping " + ids[i] + " and " + ids[j] + " as both are permanent");
        continue;
      }
      const float distance = SpeakerUtilities::cosineDistance(a.currentEmbedding, b.currentEmbedding);
      if (!(distance < threshold)) continue;
      if (b.isPermanent) {
        pairs.push_back({ids[i], ids[j]});
      } else {
        pairs.push_back({ids[j], ids[i]});
      }
    }
  }
  return pairs;
}

void SpeakerManager::removeSpeaker(const std::string& id, bool keepIfPermanent) {
  const auto it = speakerDatabase_.find(id);
  if (keepIfPermanent && it != speakerDatabase_.end() && it->second.isPermanent) {
    logger_.warning("Failed to remove speaker: " + id + " (Speaker is permanent)");
    return;
  }
  if (it == speakerDatabase_.end()) {
    logger_.warning("Failed to remove speaker: " + id + " (Speaker not found)");
    return;
  }
  speakerDatabase_.erase(it);
  logger_.info("Removing speaker: " + id);
}

void SpeakerManager::removeSpeakersInactive(WallClockTime since, bool keepIfPermanent) {
  const auto snapshot = speakerDatabase_;
  for (const auto& [id, speaker] : snapshot) {
    if (!(speaker.updatedAt < since) || (keepIfPermanent && speaker.isPermanent)) continue;
    speakerDatabase_.erase(id);
    logger_.info("Removing speaker " + id + " due to inactivity");
  }
}

void SpeakerManager::removeSpeakersInactive(double forSeconds, bool keepIfPermanent) {
  removeSpeakersInactive(WallClockTime::now().addingSeconds(-forSeconds), keepIfPermanent);
}

void SpeakerManager::removeSpeakers(const std::function<bool(const Speaker&)>& predicate, bool keepIfPermanent) {
  const auto snapshot = speakerDatabase_;
  for (const auto& [id, speaker] : snapshot) {
    if (!predicate(speaker) || (keepIfPermanent && speaker.isPermanent)) continue;
    speakerDatabase_.erase(id);
    logger_.info("Removing speaker " + id + " based on predicate");
  }
}

bool SpeakerManager::reassignSegment(const Uuid& segmentId, const std::string& fromId, const std::string& toId) {
  const auto from = speakerDatabase_.find(fromId);
  const auto to = speakerDatabase_.find(toId);
  if (from == speakerDatabase_.end() || to == speakerDatabase_.end()) {
    logger_.warning("One or both speakers not found: from=" + fromId + ", to=" + toId);
    return false;
  }
  auto& history = from->second.rawEmbeddings;
  const auto entry = std::find_if(history.begin(), history.end(),
                                  [&](const RawEmbedding& raw) { return raw.segmentId() == segmentId; });
  if (entry == history.end()) {
    logger_.warning("Segment " + segmentId.uuidString() + " not found in speaker " + fromId);
    return false;
  }
  RawEmbedding moved = *entry;
  history.erase(entry);
  to->second.rawEmbeddings.push_back(std::move(moved));
  logger_.info("Reassigned segment " + segmentId.uuidString() + " from " + fromId + " to " + toId);
  return true;
}

// MARK: - Queries

std::vector<std::string> SpeakerManager::speakerIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : speakerDatabase_) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> SpeakerManager::permanentSpeakerIds() const {
  std::vector<std::string> ids = findSpeakers([](const Speaker& speaker) { return speaker.isPermanent; });
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<Speaker> SpeakerManager::getSpeakerList() const {
  std::vector<Speaker> speakers;
  for (const auto& entry : speakerDatabase_) speakers.push_back(entry.second);
  return speakers;
}

std::optional<Speaker> SpeakerManager::getSpeaker(const std::string& id) const {
  const auto it = speakerDatabase_.find(id);
  if (it == speakerDatabase_.end()) return std::nullopt;
  return it->second;
}

SpeakerManager::GlobalStats SpeakerManager::getGlobalSpeakerStats() const {
  if (speakerDatabase_.empty()) return {0, 0, 0, 0};
  const int total = static_cast<int>(speakerDatabase_.size());
  float duration = 0;
  int64_t updates = 0;
  int withHistory = 0;
  for (const auto& [id, speaker] : speakerDatabase_) {
    duration += speaker.duration;
    updates += speaker.updateCount;
    if (!speaker.rawEmbeddings.empty()) ++withHistory;
  }
  const double average = static_cast<double>(updates) / total / 10.0;
  char line[256];
  std::snprintf(line, sizeof line, "Global stats - Speakers: %d, Duration: %.1fs, Avg confidence: %.2f, With history: %d",
                total, static_cast<double>(duration), average, withHistory);
  logger_.info(line);
  return {total, duration, static_cast<float>(std::min(average, 1.0)), withHistory};
}

}  // namespace sonveil
