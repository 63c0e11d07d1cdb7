#include "sonveil/diarization/e2e/diarizer_timeline.h"

#include <cmath>
#include <limits>

namespace sonveil {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float meanActivity(float sum, std::int64_t count) { return count < 1 ? 0.0f : sum / static_cast<float>(count); }

}  // namespace

DiarizerTimeline::DiarizerTimeline(DiarizerTimelineConfig config) : config_(config) {
  config_.validate();
  scratches_.assign(static_cast<std::size_t>(config_.numSpeakers), SegmentScratch{});
}

DiarizerTimeline::DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config) : config_(config) {
  config_.validate();
  restoreFramesLocked(snapshot);
  if (config_.storeSegments) {
    for (const auto& [slot, entry] : snapshot.speakers) speakers_[slot] = std::make_shared<DiarizerSpeaker>(entry);
  }
}

DiarizerTimeline::DiarizerTimeline(const ConfiguredSnapshot& configured)
    : DiarizerTimeline(configured.snapshot, configured.config) {}

std::shared_ptr<DiarizerTimeline> DiarizerTimeline::fromPredictions(std::vector<float> finalizedPredictions,
                                                                    std::vector<float> tentativePredictions,
                                                                    DiarizerTimelineConfig config, bool isComplete) {
  auto timeline = std::make_shared<DiarizerTimeline>(config);
  timeline->rebuild(std::move(finalizedPredictions), std::move(tentativePredictions), false, isComplete);
  return timeline;
}

std::shared_ptr<DiarizerTimeline> DiarizerTimeline::fromAllPredictions(std::vector<float> allPredictions,
                                                                       DiarizerTimelineConfig config,
                                                                       bool isComplete) {
  return fromPredictions(std::move(allPredictions), {}, config, isComplete);
}

// ---- queries ----

std::vector<float> DiarizerTimeline::finalizedPredictions() const {
  std::lock_guard guard(lock_);
  return finalized_;
}
std::vector<float> DiarizerTimeline::tentativePredictions() const {
  std::lock_guard guard(lock_);
  return tentative_;
}
std::int64_t DiarizerTimeline::numFinalizedFrames() const {
  std::lock_guard guard(lock_);
  return cursor_;
}
std::int64_t DiarizerTimeline::numTentativeFrames() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int64_t>(tentative_.size()) / config_.numSpeakers;
}
std::int64_t DiarizerTimeline::numFrames() const {
  std::lock_guard guard(lock_);
  return cursor_ + static_cast<std::int64_t>(tentative_.size()) / config_.numSpeakers;
}
DiarizerTimeline::SpeakerMap DiarizerTimeline::speakers() const {
  std::lock_guard guard(lock_);
  return speakers_;
}
bool DiarizerTimeline::hasSegments() const {
  std::lock_guard guard(lock_);
  for (const auto& [slot, speaker] : speakers_) {
    if (speaker->hasSegments()) return true;
  }
  return false;
}
float DiarizerTimeline::finalizedDuration() const {
  return config_.frameDurationSeconds * static_cast<float>(numFinalizedFrames());
}
float DiarizerTimeline::tentativeDuration() const {
  return config_.frameDurationSeconds * static_cast<float>(numTentativeFrames());
}
float DiarizerTimeline::duration() const { return config_.frameDurationSeconds * static_cast<float>(numFrames()); }

float DiarizerTimeline::probability(std::int64_t speaker, std::int64_t frame) const {
  std::lock_guard guard(lock_);
  if (speaker < 0 || frame < 0 || speaker >= config_.numSpeakers) return kNaN;
  const auto stored = static_cast<std::int64_t>(finalized_.size());
  const std::int64_t i = (frame - cursor_) * config_.numSpeakers + stored;
  if (i < 0 || i >= stored) return kNaN;
  return finalized_[static_cast<std::size_t>(i + speaker)];
}

float DiarizerTimeline::tentativeProbability(std::int64_t speaker, std::int64_t frame) const {
  std::lock_guard guard(lock_);
  if (speaker < 0 || frame < 0 || speaker >= config_.numSpeakers) return kNaN;
  const std::int64_t i = (frame - cursor_) * config_.numSpeakers;
  if (i < 0 || i >= static_cast<std::int64_t>(tentative_.size())) return kNaN;
  return tentative_[static_cast<std::size_t>(i + speaker)];
}

// ---- intake ----

void DiarizerTimeline::verifyCounts(std::size_t finalizedCount, std::size_t tentativeCount) const {
  const auto s = static_cast<std::size_t>(config_.numSpeakers);
  if (finalizedCount % s != 0) {
    throw DiarizerTimelineError::misalignedFinalizedPredictions(static_cast<std::int64_t>(finalizedCount),
                                                                config_.numSpeakers);
  }
  if (tentativeCount % s != 0) {
    throw DiarizerTimelineError::misalignedTentativePredictions(static_cast<std::int64_t>(tentativeCount),
                                                                config_.numSpeakers);
  }
}

void DiarizerTimeline::trimLocked() {
  if (!config_.maxStoredFrames) return;
  std::int64_t keep = 0;
  if (__builtin_mul_overflow(*config_.maxStoredFrames, config_.numSpeakers, &keep)) return;
  const auto stored = static_cast<std::int64_t>(finalized_.size());
  if (stored > keep) finalized_.erase(finalized_.begin(), finalized_.begin() + (stored - keep));
}

DiarizerTimelineUpdate DiarizerTimeline::addPredictions(std::vector<float> finalizedPredictions,
                                                        std::vector<float> tentativePredictions) {
  std::lock_guard guard(lock_);
  const std::int64_t s = config_.numSpeakers;
  const auto finalizedFrames = static_cast<std::int64_t>(finalizedPredictions.size()) / s;
  const auto tentativeFrames = static_cast<std::int64_t>(tentativePredictions.size()) / s;
  DiarizerChunkResult chunk(cursor_, std::move(finalizedPredictions), finalizedFrames,
                            std::move(tentativePredictions), tentativeFrames);
  return addChunkLocked(chunk);
}

DiarizerTimelineUpdate DiarizerTimeline::addChunk(const DiarizerChunkResult& chunk) {
  std::lock_guard guard(lock_);
  return addChunkLocked(chunk);
}

DiarizerTimelineUpdate DiarizerTimeline::addChunkLocked(const DiarizerChunkResult& chunk) {
  verifyCounts(chunk.finalizedPredictions.size(), chunk.tentativePredictions.size());
  if (config_.maxStoredFrames != std::optional<std::int64_t>(0)) {
    finalized_.insert(finalized_.end(), chunk.finalizedPredictions.begin(), chunk.finalizedPredictions.end());
    trimLocked();
  }
  tentative_ = chunk.tentativePredictions;
  for (const auto& [slot, speaker] : speakers_) speaker->clearTentative(true);

  std::vector<DiarizerSegment> finalizedSegments;
  std::vector<DiarizerSegment> tentativeSegments;
  updateSegments(chunk.finalizedPredictions, true, false, finalizedSegments);
  cursor_ += chunk.finalizedFrameCount;
  updateSegments(chunk.tentativePredictions, false, true, tentativeSegments);
  return DiarizerTimelineUpdate(std::move(finalizedSegments), std::move(tentativeSegments), chunk);
}

void DiarizerTimeline::finalize() {
  std::lock_guard guard(lock_);
  finalizeLocked();
}

void DiarizerTimeline::finalizeLocked() {
  finalized_.insert(finalized_.end(), tentative_.begin(), tentative_.end());
  cursor_ += static_cast<std::int64_t>(tentative_.size()) / config_.numSpeakers;
  tentative_.clear();
  for (const auto& [slot, speaker] : speakers_) speaker->finalize();
  trimLocked();
}

// ---- segmentation ----

void DiarizerTimeline::emit(std::int64_t slot, std::int64_t start, std::int64_t end, float activity,
                            bool isFinalized, std::vector<DiarizerSegment>& out) {
  DiarizerSegment segment(slot, start, end, isFinalized, config_.frameDurationSeconds, activity);
  if (config_.storeSegments) {
    DiarizerSpeakerPtr& speaker = speakers_[slot];
    if (!speaker) speaker = std::make_shared<DiarizerSpeaker>(slot);
    if (isFinalized) {
      speaker->appendFinalized(segment);
    } else {
      speaker->appendTentative(segment);
    }
  }
  out.push_back(std::move(segment));
}

void DiarizerTimeline::updateSegments(std::span<const float> predictions, bool isFinalized,
                                      bool addTrailingTentative, std::vector<DiarizerSegment>& out) {
  if (predictions.empty() && !addTrailingTentative) return;
  const std::int64_t speakerCount = config_.numSpeakers;
  const auto frameCount = static_cast<std::int64_t>(predictions.size()) / speakerCount;
  const std::int64_t c0 = cursor_;
  const std::int64_t blockEnd = c0 + frameCount;
  const std::int64_t onPad = config_.onsetPadFrames;
  const std::int64_t offPad = config_.offsetPadFrames;
  const std::int64_t minLen = onPad + offPad + config_.minFramesOn;
  const std::int64_t keepFrom =
      isFinalized ? blockEnd - config_.minFramesOff - onPad - offPad : std::numeric_limits<std::int64_t>::min();
  const std::int64_t trailingEnd = blockEnd + offPad;
  const float onset = config_.onsetThreshold;
  const float offset = config_.offsetThreshold;
  const DiarizerActivityType type = config_.activityType;

  for (std::int64_t s = 0; s < speakerCount; ++s) {
    SegmentScratch w = scratches_[static_cast<std::size_t>(s)];
    for (std::int64_t f = 0; f < frameCount; ++f) {
      const std::int64_t t = c0 + f;
      const float p = predictions[static_cast<std::size_t>(f * speakerCount + s)];
      if (!w.speaking) {
        if (!(p > onset)) continue;
        w.unmergedStartFrame = t - onPad;
        w.speaking = true;
        w.unmergedActivitySum = evaluateActivity(type, p);
        w.unmergedActiveFrameCount = 1;
        if (!w.hasSegment) {
          w.startFrame = w.unmergedStartFrame;
        } else if (w.endFrame + config_.minFramesOff >= w.unmergedStartFrame) {
          w.hasSegment = false;  // the run may extend the pending stretch
        } else {
          emit(s, w.startFrame, w.endFrame, meanActivity(w.activitySum, w.activeFrameCount), isFinalized, out);
          w.activitySum = 0.0f;
          w.activeFrameCount = 0;
          w.hasSegment = false;
          w.startFrame = w.unmergedStartFrame;
        }
      } else if (p >= offset) {
        w.unmergedActiveFrameCount += 1;
        w.unmergedActivitySum += evaluateActivity(type, p);
      } else {
        w.speaking = false;
        const std::int64_t e = t + offPad;
        if (e >= w.unmergedStartFrame + minLen) {
          w.activeFrameCount += w.unmergedActiveFrameCount;
          w.activitySum += w.unmergedActivitySum;
          w.endFrame = e;
          w.hasSegment = true;
        } else {
          // The run is dropped; a pending stretch it had suspended comes back.
          w.hasSegment = w.endFrame >= w.startFrame + minLen;
        }
      }
    }

    if (w.hasSegment && !(isFinalized && w.endFrame >= keepFrom)) {
      emit(s, w.startFrame, w.endFrame, meanActivity(w.activitySum, w.activeFrameCount), isFinalized, out);
      if (isFinalized) {
        w.activitySum = 0.0f;
        w.activeFrameCount = 0;
        w.hasSegment = false;
      }
    }
    if (!isFinalized && addTrailingTentative && w.speaking) {
      if (trailingEnd < w.startFrame + minLen) {
        // too short so far
      } else if (trailingEnd >= w.unmergedStartFrame + minLen) {
        emit(s, w.startFrame, trailingEnd,
             meanActivity(w.activitySum + w.unmergedActivitySum, w.activeFrameCount + w.unmergedActiveFrameCount),
             false, out);
      } else {
        emit(s, w.startFrame, w.endFrame, meanActivity(w.activitySum, w.activeFrameCount), false, out);
      }
    }
    if (isFinalized) scratches_[static_cast<std::size_t>(s)] = w;
  }
}

// ---- whole-state operations ----

void DiarizerTimeline::clearContentLocked() {
  finalized_.clear();
  tentative_.clear();
  cursor_ = 0;
  scratches_.assign(static_cast<std::size_t>(config_.numSpeakers), SegmentScratch{});
}

void DiarizerTimeline::reset(bool keepingSpeakers) {
  std::lock_guard guard(lock_);
  resetLocked(keepingSpeakers);
}

void DiarizerTimeline::resetLocked(bool keepingSpeakers) {
  clearContentLocked();
  if (!keepingSpeakers) {
    speakers_.clear();
    return;
  }
  for (const auto& [slot, speaker] : speakers_) speaker->reset();
}

void DiarizerTimeline::resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& keep) {
  std::lock_guard guard(lock_);
  clearContentLocked();
  for (auto it = speakers_.begin(); it != speakers_.end();) {
    if (keep(*it->second)) {
      it->second->reset();
      ++it;
    } else {
      it = speakers_.erase(it);
    }
  }
}

DiarizerTimelineUpdate DiarizerTimeline::rebuild(std::vector<float> finalizedPredictions,
                                                 std::vector<float> tentativePredictions, bool keepingSpeakers,
                                                 bool isComplete) {
  std::lock_guard guard(lock_);
  verifyCounts(finalizedPredictions.size(), tentativePredictions.size());
  resetLocked(keepingSpeakers);
  finalized_ = finalizedPredictions;
  tentative_ = tentativePredictions;
  std::vector<DiarizerSegment> finalizedSegments;
  std::vector<DiarizerSegment> tentativeSegments;
  updateSegments(finalizedPredictions, true, false, finalizedSegments);
  const std::int64_t s = config_.numSpeakers;
  cursor_ = static_cast<std::int64_t>(finalizedPredictions.size()) / s;
  updateSegments(tentativePredictions, false, true, tentativeSegments);
  if (isComplete) {
    finalizeLocked();
  } else {
    trimLocked();
  }
  const auto finalizedFrames = static_cast<std::int64_t>(finalizedPredictions.size()) / s;
  const auto tentativeFrames = static_cast<std::int64_t>(tentativePredictions.size()) / s;
  DiarizerChunkResult chunk(0, std::move(finalizedPredictions), finalizedFrames, std::move(tentativePredictions),
                            tentativeFrames);
  return DiarizerTimelineUpdate(std::move(finalizedSegments), std::move(tentativeSegments), std::move(chunk));
}

DiarizerTimeline::Snapshot DiarizerTimeline::takeSnapshot() const {
  std::lock_guard guard(lock_);
  Snapshot snapshot;
  for (const auto& [slot, speaker] : speakers_) snapshot.speakers[slot] = speaker->takeSnapshot();
  snapshot.finalizedPredictions = finalized_;
  snapshot.tentativePredictions = tentative_;
  snapshot.numFinalizedFrames = cursor_;
  snapshot.scratches = scratches_;
  return snapshot;
}

void DiarizerTimeline::restoreFramesLocked(const Snapshot& snapshot) {
  finalized_ = snapshot.finalizedPredictions;
  tentative_ = snapshot.tentativePredictions;
  cursor_ = snapshot.numFinalizedFrames;
  scratches_ = snapshot.scratches;
  scratches_.resize(static_cast<std::size_t>(config_.numSpeakers));
}

void DiarizerTimeline::rollback(const Snapshot& snapshot, bool keepingSpeakers) {
  std::lock_guard guard(lock_);
  restoreFramesLocked(snapshot);
  for (const auto& [slot, entry] : snapshot.speakers) {
    auto it = speakers_.find(slot);
    if (it != speakers_.end()) it->second->rollback(entry, keepingSpeakers);
  }
  if (keepingSpeakers) return;
  for (auto it = speakers_.begin(); it != speakers_.end();) {
    it = snapshot.speakers.count(it->first) ? std::next(it) : speakers_.erase(it);
  }
}

// ---- speaker slots ----

std::optional<std::int64_t> DiarizerTimeline::resolveSlot(std::optional<std::int64_t> atIndex) const {
  if (atIndex) {
    if (*atIndex < 0 || *atIndex >= config_.numSpeakers) return std::nullopt;
    return atIndex;
  }
  for (std::int64_t slot = 0; slot < config_.numSpeakers; ++slot) {
    if (!speakers_.count(slot)) return slot;
  }
  return std::nullopt;
}

DiarizerSpeakerPtr DiarizerTimeline::upsertSpeaker(std::optional<std::string> name,
                                                   std::optional<std::int64_t> atIndex) {
  std::lock_guard guard(lock_);
  const std::optional<std::int64_t> slot = resolveSlot(atIndex);
  if (!slot) return nullptr;
  auto it = speakers_.find(*slot);
  if (it != speakers_.end()) {
    it->second->setName(std::move(name));
    return it->second;
  }
  auto speaker = std::make_shared<DiarizerSpeaker>(*slot, std::move(name));
  speakers_[*slot] = speaker;
  return speaker;
}

DiarizerSpeakerPtr DiarizerTimeline::upsertSpeaker(const DiarizerSpeakerPtr& speaker,
                                                   std::optional<std::int64_t> atIndex, bool transferCurrentSegment) {
  std::lock_guard guard(lock_);
  const std::optional<std::int64_t> slot = resolveSlot(atIndex);
  if (!slot || !speaker) return nullptr;
  SegmentScratch& scratch = scratches_[static_cast<std::size_t>(*slot)];
  auto it = speakers_.find(*slot);
  if (transferCurrentSegment) {
    if (scratch.speaking && it != speakers_.end() && it->second != speaker) {
      const std::int64_t since = scratch.startFrame;
      std::optional<DiarizerSegment> moved =
          it->second->popLastIf([since](const DiarizerSegment& last) { return last.startFrame >= since; });
      if (moved) speaker->append(*moved);
    }
  } else {
    scratch = SegmentScratch{};
  }
  speakers_[*slot] = speaker;
  speaker->setIndex(*slot);
  return speaker;
}

DiarizerSpeakerPtr DiarizerTimeline::removeSpeaker(std::int64_t atIndex, bool clearCurrentSegment) {
  std::lock_guard guard(lock_);
  if (atIndex < 0 || atIndex >= config_.numSpeakers) return nullptr;
  if (clearCurrentSegment) scratches_[static_cast<std::size_t>(atIndex)] = SegmentScratch{};
  auto it = speakers_.find(atIndex);
  if (it == speakers_.end()) return nullptr;
  DiarizerSpeakerPtr removed = it->second;
  speakers_.erase(it);
  return removed;
}

}  // namespace sonveil
