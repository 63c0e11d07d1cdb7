#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "sonveil/diarization/online/speaker.h"
#include "sonveil/diarization/online/uuid.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The in-memory database of known speakers behind the chunked online diarizer. A 256-value
// embedding with its speech time is matched to the closest known speaker by cosine distance, or
// founds a new speaker with the next numeric id when nobody is close and the speech is long
// enough. Around that: loading known speakers in four modes, permanent speakers, merges,
// removals, segment reassignment and statistics. Refusals are reported through log lines
// (category "SpeakerManager") and empty results, never through errors.
//
// A value: copying copies the database. No lock: the owner serializes every call. The order in
// which the database is walked is unspecified.
class SpeakerManager {
 public:
  static constexpr std::size_t embeddingSize = 256;

  struct Match {
    std::optional<std::string> id;
    float distance;
  };
  struct IdDistance {
    std::string id;
    float distance;
  };
  struct MergePair {
    std::string speakerToMerge;
    std::string destination;
    bool operator==(const MergePair&) const = default;
  };
  struct GlobalStats {
    int totalSpeakers;
    float totalDuration;
    float averageConfidence;
    int speakersWithHistory;
  };

  SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                 float minEmbeddingUpdateDuration);

  // Settable; the assignment and update distance limits and the shortest founding speech.
  float speakerThreshold;
  float embeddingThreshold;
  float minSpeechDuration;
  float minEmbeddingUpdateDuration;  // kept for callers; nothing here consults it

  // MARK: Matching

  // The matched (and refreshed) or newly created speaker; none for a wrong size or speech too
  // short to found a speaker. `confidence` and `newName` do not influence the result.
  std::optional<Speaker> assignSpeaker(std::span<const float> embedding, float speechDuration, float confidence = 1,
                                       std::optional<float> speakerThreshold = std::nullopt,
                                       const std::optional<std::string>& newName = std::nullopt);
  // The closest speaker within the threshold (inclusive), else (none, +infinity).
  Match findSpeaker(std::span<const float> embedding, std::optional<float> speakerThreshold = std::nullopt) const;
  // Every speaker within the threshold (inclusive), nearest first.
  std::vector<IdDistance> findMatchingSpeakers(std::span<const float> embedding,
                                               std::optional<float> speakerThreshold = std::nullopt) const;
  std::vector<std::string> findSpeakers(const std::function<bool(const Speaker&)>& predicate) const;

  // MARK: Loading and editing

  void initializeKnownSpeakers(const std::vector<Speaker>& speakers,
                               SpeakerInitializationMode mode, bool preserveIfPermanent);
  void reset(bool keepIfPermanent);
  void upsertSpeaker(const Speaker& speaker);
  void upsertSpeaker(const std::string& id, const std::optional<std::string>& name,
                     std::span<const float> currentEmbedding, float duration,
                     const std::vector<RawEmbedding>& rawEmbeddings, int64_t updateCount,
                     std::optional<WallClockTime> createdAt, std::optional<WallClockTime> updatedAt,
                     bool isPermanent);
  void makeSpeakerPermanent(const std::string& id);
  void revokePermanence(const std::string& id);
  void resetPermanentFlags();
  void mergeSpeaker(const std::string& sourceId, const std::string& destinationId,
                    const std::optional<std::string>& mergedName, bool stopIfPermanent);
  // Pairs closer than the threshold (strict); a permanent later record receives, otherwise the
  // earlier one. Nothing is merged.
  std::vector<MergePair> findMergeablePairs(std::optional<float> speakerThreshold,
                                            bool excludeIfBothPermanent) const;
  void removeSpeaker(const std::string& id, bool keepIfPermanent);
  void removeSpeakersInactive(WallClockTime since, bool keepIfPermanent);
  // Inactive for the given seconds up to now.
  void removeSpeakersInactive(double forSeconds, bool keepIfPermanent);
  void removeSpeakers(const std::function<bool(const Speaker&)>& predicate, bool keepIfPermanent = true);
  bool reassignSegment(const Uuid& segmentId, const std::string& fromId, const std::string& toId);

  // MARK: Queries

  bool hasSpeaker(const std::string& id) const { return speakerDatabase_.count(id) > 0; }
  std::size_t speakerCount() const { return speakerDatabase_.size(); }
  // Sorted ascending as text ("10" before "2").
  std::vector<std::string> speakerIds() const;
  std::vector<std::string> permanentSpeakerIds() const;
  std::vector<std::string> getCurrentSpeakerNames() const { return speakerIds(); }
  const std::unordered_map<std::string, Speaker>& getAllSpeakers() const { return speakerDatabase_; }
  std::vector<Speaker> getSpeakerList() const;
  std::optional<Speaker> getSpeaker(const std::string& id) const;
  GlobalStats getGlobalSpeakerStats() const;

 private:
  Match closestSpeaker(std::span<const float> embedding) const;
  void updateExistingSpeaker(const std::string& id, std::span<const float> embedding, float duration, float distance);
  std::string createNewSpeaker(std::span<const float> embedding, float duration, float distanceToClosest,
                               const std::optional<std::string>& name = std::nullopt, bool isPermanent = false);

  AppLogger logger_{"SpeakerManager"};
  std::unordered_map<std::string, Speaker> speakerDatabase_;
  int64_t nextSpeakerId_ = 1;
  int64_t highestSpeakerId_ = 0;
};

}  // namespace sonveil
