#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/diarizer_timeline_config.h"
#include "sonveil/diarization/e2e/diarizer_types.h"

namespace sonveil {

// Store and segmenter of per-frame speaker probabilities. Finalized rows are segmented once,
// speaker by speaker, with hysteresis, pads, a minimum run and gap bridging; the tentative
// tail is re-segmented from the finalized state at every addition. Every operation holds the
// timeline's (non-recursive) lock for its whole body and takes one speaker's lock at a time
// inside it; readers get copies.
class DiarizerTimeline {
 public:
  // Segmentation state of one slot at the end of the last finalized frame.
  struct SegmentScratch {
    static constexpr std::int64_t unset = std::numeric_limits<std::int64_t>::min();
    bool speaking = false;
    bool hasSegment = false;  // a closed, long-enough stretch is pending
    std::int64_t startFrame = unset;
    std::int64_t endFrame = unset;
    float activitySum = 0.0f;
    std::int64_t activeFrameCount = 0;
    std::int64_t unmergedStartFrame = unset;
    float unmergedActivitySum = 0.0f;
    std::int64_t unmergedActiveFrameCount = 0;
    bool operator==(const SegmentScratch&) const = default;
  };

  struct Snapshot {
    std::map<std::int64_t, DiarizerSpeaker::Snapshot> speakers;
    std::vector<float> finalizedPredictions;
    std::vector<float> tentativePredictions;
    std::int64_t numFinalizedFrames = 0;
    std::vector<SegmentScratch> scratches;
  };

  struct ConfiguredSnapshot {
    DiarizerTimelineConfig config;
    Snapshot snapshot;
  };

  // What a caller keeps when it resets a timeline (no timeline operation takes it).
  enum class KeptOnReset { nothing, namedSpeakers, allSpeakers, speakersWithoutSegments, speakersWithSegments };

  using SpeakerMap = std::map<std::int64_t, DiarizerSpeakerPtr>;

  // Throws std::invalid_argument when the configuration fails validate().
  explicit DiarizerTimeline(DiarizerTimelineConfig config);
  DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config);
  explicit DiarizerTimeline(const ConfiguredSnapshot& configured);
  // Built empty and rebuilt from whole lists; DiarizerTimelineError for misaligned lists.
  static std::shared_ptr<DiarizerTimeline> fromPredictions(std::vector<float> finalizedPredictions,
                                                           std::vector<float> tentativePredictions,
                                                           DiarizerTimelineConfig config, bool isComplete);
  static std::shared_ptr<DiarizerTimeline> fromAllPredictions(std::vector<float> allPredictions,
                                                              DiarizerTimelineConfig config, bool isComplete);
  DiarizerTimeline(const DiarizerTimeline&) = delete;
  DiarizerTimeline& operator=(const DiarizerTimeline&) = delete;

  const DiarizerTimelineConfig& config() const { return config_; }
  std::int64_t speakerCapacity() const { return config_.numSpeakers; }

  std::vector<float> finalizedPredictions() const;
  std::vector<float> tentativePredictions() const;
  std::int64_t numFinalizedFrames() const;
  std::int64_t numTentativeFrames() const;
  std::int64_t numFrames() const;
  SpeakerMap speakers() const;
  bool hasSegments() const;
  float finalizedDuration() const;
  float tentativeDuration() const;
  float duration() const;

  // Rows placed at the current cursor; counts are whole-number divisions by numSpeakers.
  DiarizerTimelineUpdate addPredictions(std::vector<float> finalizedPredictions,
                                        std::vector<float> tentativePredictions);
  // The chunk's startFrame is not consulted: the cursor places the rows.
  DiarizerTimelineUpdate addChunk(const DiarizerChunkResult& chunk);
  // Tentative rows and segments become finalized (segments keep their flag).
  void finalize();

  void reset(bool keepingSpeakers);
  // The predicate runs under the timeline's lock: it may read the speaker, not the timeline.
  void resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& keep);
  DiarizerTimelineUpdate rebuild(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                 bool keepingSpeakers, bool isComplete);
  Snapshot takeSnapshot() const;
  void rollback(const Snapshot& snapshot, bool keepingSpeakers);

  // Names (or creates) the speaker of a slot; without an index the lowest free slot. None for
  // an index outside 0..<numSpeakers or when every slot is taken.
  DiarizerSpeakerPtr upsertSpeaker(std::optional<std::string> name, std::optional<std::int64_t> atIndex);
  DiarizerSpeakerPtr upsertSpeaker(const DiarizerSpeakerPtr& speaker, std::optional<std::int64_t> atIndex,
                                   bool transferCurrentSegment);
  DiarizerSpeakerPtr removeSpeaker(std::int64_t atIndex, bool clearCurrentSegment);

  // NaN for frames that are not stored (at or after the cursor, trimmed) or bad arguments.
  float probability(std::int64_t speaker, std::int64_t frame) const;
  float tentativeProbability(std::int64_t speaker, std::int64_t frame) const;

  // Several operations under one hold of the lock, for a diarizer that must keep its own
  // lock and the timeline's together. The handle is valid only inside `body`.
  class Locked {
   public:
    DiarizerTimelineUpdate addChunk(const DiarizerChunkResult& chunk) { return timeline_.addChunkLocked(chunk); }
    void finalize() { timeline_.finalizeLocked(); }
    void reset(bool keepingSpeakers) { timeline_.resetLocked(keepingSpeakers); }
    const DiarizerTimeline& timeline() const { return timeline_; }

   private:
    friend class DiarizerTimeline;
    explicit Locked(DiarizerTimeline& timeline) : timeline_(timeline) {}
    DiarizerTimeline& timeline_;
  };
  template <typename Body>
  auto withLock(Body&& body) -> decltype(body(std::declval<Locked&>())) {
    std::lock_guard guard(lock_);
    Locked handle(*this);
    return body(handle);
  }

 private:
  void verifyCounts(std::size_t finalizedCount, std::size_t tentativeCount) const;
  void trimLocked();
  DiarizerTimelineUpdate addChunkLocked(const DiarizerChunkResult& chunk);
  void finalizeLocked();
  void resetLocked(bool keepingSpeakers);
  void clearContentLocked();
  // Takes the snapshot's frames, cursor and one scratch entry per slot (a foreign snapshot must
  // not make a pass read past the list).
  void restoreFramesLocked(const Snapshot& snapshot);
  void updateSegments(std::span<const float> predictions, bool isFinalized, bool addTrailingTentative,
                      std::vector<DiarizerSegment>& out);
  void emit(std::int64_t slot, std::int64_t start, std::int64_t end, float activity, bool isFinalized,
            std::vector<DiarizerSegment>& out);
  std::optional<std::int64_t> resolveSlot(std::optional<std::int64_t> atIndex) const;

  mutable std::mutex lock_;
  const DiarizerTimelineConfig config_;
  SpeakerMap speakers_;
  std::vector<float> finalized_;
  std::vector<float> tentative_;
  std::int64_t cursor_ = 0;
  std::vector<SegmentScratch> scratches_;
};

using DiarizerTimelinePtr = std::shared_ptr<DiarizerTimeline>;

}  // namespace sonveil
