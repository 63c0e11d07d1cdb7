#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// One block of model output handed to a timeline: finalized rows, then provisional rows that
// the next block may replace. Rows are frame-major (frame * numSpeakers + speaker).
struct DiarizerChunkResult {
  DiarizerChunkResult() = default;
  DiarizerChunkResult(std::int64_t startFrame, std::vector<float> finalizedPredictions,
                      std::int64_t finalizedFrameCount, std::vector<float> tentativePredictions,
                      std::int64_t tentativeFrameCount);

  std::vector<float> finalizedPredictions;
  std::int64_t finalizedFrameCount = 0;
  std::int64_t startFrame = 0;
  std::vector<float> tentativePredictions;
  std::int64_t tentativeFrameCount = 0;

  std::int64_t tentativeStartFrame() const { return startFrame + finalizedFrameCount; }
  // 0 outside the chunk (negative arguments included); `frame` counts from the first row.
  float probability(std::int64_t speaker, std::int64_t frame, std::int64_t numSpeakers) const;
  float tentativeProbability(std::int64_t speaker, std::int64_t frame, std::int64_t numSpeakers) const;
};

// One stretch of speech of one speaker slot; bounds are frames, the end exclusive, pads
// included, never clamped. Equality and order look at slot and bounds only.
class DiarizerSegment {
 public:
  DiarizerSegment(std::int64_t speakerIndex, std::int64_t startFrame, std::int64_t endFrame, bool finalized,
                  float frameDurationSeconds, float activity = 0.0f);
  // Bounds rounded from seconds (halves away from zero); std::invalid_argument when a bound
  // is not finite or exceeds 64 bits.
  static DiarizerSegment fromTimes(std::int64_t speakerIndex, float startTime, float endTime, bool finalized,
                                   float frameDurationSeconds, float activity = 0.0f);

  const std::string& id() const { return id_; }  // version-4 UUID text, new at every construction
  float frameDurationSeconds() const { return frameDurationSeconds_; }

  std::int64_t speakerIndex;
  std::int64_t startFrame;
  std::int64_t endFrame;
  bool isFinalized;
  float activity;

  float startTime() const { return frameDurationSeconds_ * static_cast<float>(startFrame); }
  float endTime() const { return frameDurationSeconds_ * static_cast<float>(endFrame); }
  std::int64_t length() const { return endFrame - startFrame; }
  float duration() const { return frameDurationSeconds_ * static_cast<float>(length()); }
  std::string speakerLabel() const { return "Speaker " + std::to_string(speakerIndex); }

  // Touching segments count as overlapping.
  bool overlaps(const DiarizerSegment& other) const {
    return other.endFrame >= startFrame && endFrame >= other.startFrame;
  }
  // Length-weighted activity, then the union of both bounds; slot, flag and id stay.
  void absorb(const DiarizerSegment& other);
  void extendEnd(std::int64_t frame) { endFrame = std::max(endFrame, frame); }
  void extendStart(std::int64_t frame) { startFrame = std::min(startFrame, frame); }

  bool operator==(const DiarizerSegment& other) const {
    return speakerIndex == other.speakerIndex && startFrame == other.startFrame && endFrame == other.endFrame;
  }
  bool operator<(const DiarizerSegment& other) const;

 private:
  std::string id_;
  float frameDurationSeconds_;
};

// One occupied speaker slot with its segments. Shared between a timeline and its callers;
// every operation except reading `id` takes the speaker's own lock.
class DiarizerSpeaker {
 public:
  struct Snapshot {
    std::optional<std::string> name;
    std::int64_t index = 0;
    std::vector<DiarizerSegment> finalizedSegments;
    std::vector<DiarizerSegment> tentativeSegments;
  };

  DiarizerSpeaker(std::string id, std::int64_t index, std::optional<std::string> name = std::nullopt);
  // A fresh random id.
  explicit DiarizerSpeaker(std::int64_t index, std::optional<std::string> name = std::nullopt);
  // A fresh random id with the snapshot's name, slot and segments.
  explicit DiarizerSpeaker(const Snapshot& snapshot);
  DiarizerSpeaker(const DiarizerSpeaker&) = delete;
  DiarizerSpeaker& operator=(const DiarizerSpeaker&) = delete;

  const std::string& id() const { return id_; }

  std::optional<std::string> name() const;
  void setName(std::optional<std::string> name);
  std::int64_t index() const;
  void setIndex(std::int64_t index);
  std::vector<DiarizerSegment> finalizedSegments() const;
  void setFinalizedSegments(std::vector<DiarizerSegment> segments);
  std::vector<DiarizerSegment> tentativeSegments() const;
  void setTentativeSegments(std::vector<DiarizerSegment> segments);
  // Reads the list under the lock, lets `change` edit a copy, writes the copy back.
  void modifyFinalizedSegments(const std::function<void(std::vector<DiarizerSegment>&)>& change);
  void modifyTentativeSegments(const std::function<void(std::vector<DiarizerSegment>&)>& change);

  std::string description() const;  // the name, else "Speaker {index}"
  bool hasSegments() const;
  std::int64_t segmentCount() const;
  std::int64_t finalizedSegmentCount() const;
  std::int64_t tentativeSegmentCount() const;
  std::optional<DiarizerSegment> lastSegment() const;  // last tentative, else last finalized
  float speechDuration() const;
  float finalizedSpeechDuration() const;
  float tentativeSpeechDuration() const;
  std::int64_t numSpeechFrames() const;
  std::int64_t numFinalizedSpeechFrames() const;
  std::int64_t numTentativeSpeechFrames() const;

  void rename(std::optional<std::string> name);
  void reassign(std::int64_t slot);
  // Tentative segments move to the end of the finalized list, keeping their flag.
  void finalize();
  void reset();  // both lists emptied; id, name and slot stay
  void rollback(const Snapshot& snapshot, bool keepingName);
  Snapshot takeSnapshot() const;
  void clearTentative(bool keepingCapacity);
  void appendTentative(const DiarizerSegment& segment);
  void appendFinalized(const DiarizerSegment& segment);
  void append(const DiarizerSegment& segment);  // by the segment's own flag
  std::optional<DiarizerSegment> popLastTentative();
  std::optional<DiarizerSegment> popLastFinalized();
  std::optional<DiarizerSegment> popLast(bool fromFinalized);
  std::optional<DiarizerSegment> popLast();  // tentative first
  // Removes lastSegment() when the predicate accepts it; a throwing predicate changes nothing.
  std::optional<DiarizerSegment> popLastIf(const std::function<bool(const DiarizerSegment&)>& predicate);

 private:
  std::optional<DiarizerSegment> popLastLocked();

  mutable std::mutex lock_;
  const std::string id_;
  std::optional<std::string> name_;
  std::int64_t index_;
  std::vector<DiarizerSegment> finalized_;
  std::vector<DiarizerSegment> tentative_;
};

using DiarizerSpeakerPtr = std::shared_ptr<DiarizerSpeaker>;

// What one addition to a timeline produced.
struct DiarizerTimelineUpdate {
  DiarizerTimelineUpdate(std::vector<DiarizerSegment> finalizedSegments,
                         std::vector<DiarizerSegment> tentativeSegments, DiarizerChunkResult chunkResult)
      : finalizedSegments(std::move(finalizedSegments)),
        tentativeSegments(std::move(tentativeSegments)),
        chunkResult(std::move(chunkResult)) {}

  std::vector<DiarizerSegment> finalizedSegments;
  std::vector<DiarizerSegment> tentativeSegments;
  DiarizerChunkResult chunkResult;
};

enum class DiarizerTimelineErrorCase { misalignedFinalizedPredictions, misalignedTentativePredictions };

// A prediction list that is not a whole number of rows.
class DiarizerTimelineError : public EngineErrorOf<DiarizerTimelineError, DiarizerTimelineErrorCase> {
 public:
  static DiarizerTimelineError misalignedFinalizedPredictions(std::int64_t count, std::int64_t numSpeakers);
  static DiarizerTimelineError misalignedTentativePredictions(std::int64_t count, std::int64_t numSpeakers);

  std::int64_t count() const { return count_; }
  std::int64_t numSpeakers() const { return numSpeakers_; }

 private:
  using EngineErrorOf::EngineErrorOf;
  static DiarizerTimelineError misaligned(Case c, const char* name, const char* which, std::int64_t count,
                                          std::int64_t numSpeakers);

  std::int64_t count_ = 0;
  std::int64_t numSpeakers_ = 0;
};

}  // namespace sonveil
