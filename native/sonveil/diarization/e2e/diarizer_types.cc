#include "sonveil/diarization/e2e/diarizer_types.h"

#include <tuple>

#include "sonveil/diarization/e2e/diarizer_timeline_config.h"
#include "sonveil/runtime/random_uuid.h"

namespace sonveil {

DiarizerChunkResult::DiarizerChunkResult(std::int64_t startFrame, std::vector<float> finalizedPredictions,
                                         std::int64_t finalizedFrameCount, std::vector<float> tentativePredictions,
                                         std::int64_t tentativeFrameCount)
    : finalizedPredictions(std::move(finalizedPredictions)),
      finalizedFrameCount(finalizedFrameCount),
      startFrame(startFrame),
      tentativePredictions(std::move(tentativePredictions)),
      tentativeFrameCount(tentativeFrameCount) {}

namespace {

float rowValue(const std::vector<float>& rows, std::int64_t frameCount, std::int64_t speaker, std::int64_t frame,
               std::int64_t numSpeakers) {
  if (frame < 0 || speaker < 0 || frame >= frameCount || speaker >= numSpeakers) return 0.0f;
  const auto index = static_cast<std::size_t>(frame * numSpeakers + speaker);
  return index < rows.size() ? rows[index] : 0.0f;
}

}  // namespace

float DiarizerChunkResult::probability(std::int64_t speaker, std::int64_t frame, std::int64_t numSpeakers) const {
  return rowValue(finalizedPredictions, finalizedFrameCount, speaker, frame, numSpeakers);
}

float DiarizerChunkResult::tentativeProbability(std::int64_t speaker, std::int64_t frame,
                                                std::int64_t numSpeakers) const {
  return rowValue(tentativePredictions, tentativeFrameCount, speaker, frame, numSpeakers);
}

DiarizerSegment::DiarizerSegment(std::int64_t speakerIndex, std::int64_t startFrame, std::int64_t endFrame,
                                 bool finalized, float frameDurationSeconds, float activity)
    : speakerIndex(speakerIndex),
      startFrame(startFrame),
      endFrame(endFrame),
      isFinalized(finalized),
      activity(activity),
      id_(randomUuidText()),
      frameDurationSeconds_(frameDurationSeconds) {}

DiarizerSegment DiarizerSegment::fromTimes(std::int64_t speakerIndex, float startTime, float endTime, bool finalized,
                                           float frameDurationSeconds, float activity) {
  return DiarizerSegment(speakerIndex, secondsToFrames(startTime, frameDurationSeconds),
                         secondsToFrames(endTime, frameDurationSeconds), finalized, frameDurationSeconds, activity);
}

void DiarizerSegment::absorb(const DiarizerSegment& other) {
  const std::int64_t a = length();
  const std::int64_t b = other.length();
  activity = a + b <= 0 ? 0.0f
                        : (activity * static_cast<float>(a) + other.activity * static_cast<float>(b)) /
                              static_cast<float>(a + b);
  startFrame = std::min(startFrame, other.startFrame);
  endFrame = std::max(endFrame, other.endFrame);
}

bool DiarizerSegment::operator<(const DiarizerSegment& other) const {
  return std::tie(startFrame, endFrame, speakerIndex) < std::tie(other.startFrame, other.endFrame, other.speakerIndex);
}

// ---- DiarizerSpeaker ----

DiarizerSpeaker::DiarizerSpeaker(std::string id, std::int64_t index, std::optional<std::string> name)
    : id_(std::move(id)), name_(std::move(name)), index_(index) {}

DiarizerSpeaker::DiarizerSpeaker(std::int64_t index, std::optional<std::string> name)
    : DiarizerSpeaker(randomUuidText(), index, std::move(name)) {}

DiarizerSpeaker::DiarizerSpeaker(const Snapshot& snapshot)
    : id_(randomUuidText()),
      name_(snapshot.name),
      index_(snapshot.index),
      finalized_(snapshot.finalizedSegments),
      tentative_(snapshot.tentativeSegments) {}

std::optional<std::string> DiarizerSpeaker::name() const {
  std::lock_guard guard(lock_);
  return name_;
}
void DiarizerSpeaker::setName(std::optional<std::string> name) {
  std::lock_guard guard(lock_);
  name_ = std::move(name);
}
std::int64_t DiarizerSpeaker::index() const {
  std::lock_guard guard(lock_);
  return index_;
}
void DiarizerSpeaker::setIndex(std::int64_t index) {
  std::lock_guard guard(lock_);
  index_ = index;
}
std::vector<DiarizerSegment> DiarizerSpeaker::finalizedSegments() const {
  std::lock_guard guard(lock_);
  return finalized_;
}
void DiarizerSpeaker::setFinalizedSegments(std::vector<DiarizerSegment> segments) {
  std::lock_guard guard(lock_);
  finalized_ = std::move(segments);
}
std::vector<DiarizerSegment> DiarizerSpeaker::tentativeSegments() const {
  std::lock_guard guard(lock_);
  return tentative_;
}
void DiarizerSpeaker::setTentativeSegments(std::vector<DiarizerSegment> segments) {
  std::lock_guard guard(lock_);
  tentative_ = std::move(segments);
}
void DiarizerSpeaker::modifyFinalizedSegments(const std::function<void(std::vector<DiarizerSegment>&)>& change) {
  std::vector<DiarizerSegment> copy = finalizedSegments();
  change(copy);
  setFinalizedSegments(std::move(copy));
}
void DiarizerSpeaker::modifyTentativeSegments(const std::function<void(std::vector<DiarizerSegment>&)>& change) {
  std::vector<DiarizerSegment> copy = tentativeSegments();
  change(copy);
  setTentativeSegments(std::move(copy));
}

std::string DiarizerSpeaker::description() const {
  std::lock_guard guard(lock_);
  return name_ ? *name_ : "Speaker " + std::to_string(index_);
}
bool DiarizerSpeaker::hasSegments() const {
  std::lock_guard guard(lock_);
  return !finalized_.empty() || !tentative_.empty();
}
std::int64_t DiarizerSpeaker::segmentCount() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int64_t>(finalized_.size() + tentative_.size());
}
std::int64_t DiarizerSpeaker::finalizedSegmentCount() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int64_t>(finalized_.size());
}
std::int64_t DiarizerSpeaker::tentativeSegmentCount() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int64_t>(tentative_.size());
}
std::optional<DiarizerSegment> DiarizerSpeaker::lastSegment() const {
  std::lock_guard guard(lock_);
  if (!tentative_.empty()) return tentative_.back();
  if (!finalized_.empty()) return finalized_.back();
  return std::nullopt;
}

namespace {
float durationOf(const std::vector<DiarizerSegment>& list) {
  float sum = 0.0f;
  for (const auto& s : list) sum += s.duration();
  return sum;
}
std::int64_t framesOf(const std::vector<DiarizerSegment>& list) {
  std::int64_t sum = 0;
  for (const auto& s : list) sum += s.length();
  return sum;
}
}  // namespace

float DiarizerSpeaker::speechDuration() const {
  std::lock_guard guard(lock_);
  return durationOf(finalized_) + durationOf(tentative_);
}
float DiarizerSpeaker::finalizedSpeechDuration() const {
  std::lock_guard guard(lock_);
  return durationOf(finalized_);
}
float DiarizerSpeaker::tentativeSpeechDuration() const {
  std::lock_guard guard(lock_);
  return durationOf(tentative_);
}
std::int64_t DiarizerSpeaker::numSpeechFrames() const {
  std::lock_guard guard(lock_);
  return framesOf(finalized_) + framesOf(tentative_);
}
std::int64_t DiarizerSpeaker::numFinalizedSpeechFrames() const {
  std::lock_guard guard(lock_);
  return framesOf(finalized_);
}
std::int64_t DiarizerSpeaker::numTentativeSpeechFrames() const {
  std::lock_guard guard(lock_);
  return framesOf(tentative_);
}

void DiarizerSpeaker::rename(std::optional<std::string> name) { setName(std::move(name)); }
void DiarizerSpeaker::reassign(std::int64_t slot) { setIndex(slot); }

void DiarizerSpeaker::finalize() {
  std::lock_guard guard(lock_);
  finalized_.insert(finalized_.end(), tentative_.begin(), tentative_.end());
  tentative_.clear();
}

void DiarizerSpeaker::reset() {
  std::lock_guard guard(lock_);
  finalized_.clear();
  tentative_.clear();
}

void DiarizerSpeaker::rollback(const Snapshot& snapshot, bool keepingName) {
  std::lock_guard guard(lock_);
  index_ = snapshot.index;
  finalized_ = snapshot.finalizedSegments;
  tentative_ = snapshot.tentativeSegments;
  if (!keepingName) name_ = snapshot.name;
}

DiarizerSpeaker::Snapshot DiarizerSpeaker::takeSnapshot() const {
  std::lock_guard guard(lock_);
  return Snapshot{name_, index_, finalized_, tentative_};
}

void DiarizerSpeaker::clearTentative(bool keepingCapacity) {
  std::lock_guard guard(lock_);
  if (keepingCapacity) {
    tentative_.clear();
  } else {
    std::vector<DiarizerSegment>().swap(tentative_);
  }
}

void DiarizerSpeaker::appendTentative(const DiarizerSegment& segment) {
  std::lock_guard guard(lock_);
  tentative_.push_back(segment);
}
void DiarizerSpeaker::appendFinalized(const DiarizerSegment& segment) {
  std::lock_guard guard(lock_);
  finalized_.push_back(segment);
}
void DiarizerSpeaker::append(const DiarizerSegment& segment) {
  std::lock_guard guard(lock_);
  (segment.isFinalized ? finalized_ : tentative_).push_back(segment);
}

namespace {
std::optional<DiarizerSegment> popBack(std::vector<DiarizerSegment>& list) {
  if (list.empty()) return std::nullopt;
  DiarizerSegment last = list.back();
  list.pop_back();
  return last;
}
}  // namespace

std::optional<DiarizerSegment> DiarizerSpeaker::popLastTentative() {
  std::lock_guard guard(lock_);
  return popBack(tentative_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastFinalized() {
  std::lock_guard guard(lock_);
  return popBack(finalized_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLast(bool fromFinalized) {
  std::lock_guard guard(lock_);
  return popBack(fromFinalized ? finalized_ : tentative_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastLocked() {
  if (!tentative_.empty()) return popBack(tentative_);
  return popBack(finalized_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLast() {
  std::lock_guard guard(lock_);
  return popLastLocked();
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastIf(
    const std::function<bool(const DiarizerSegment&)>& predicate) {
  std::lock_guard guard(lock_);
  const DiarizerSegment* last = !tentative_.empty() ? &tentative_.back()
                                : !finalized_.empty() ? &finalized_.back()
                                                      : nullptr;
  if (last == nullptr || !predicate(*last)) return std::nullopt;
  return popLastLocked();
}

// ---- DiarizerTimelineError ----

DiarizerTimelineError DiarizerTimelineError::misaligned(Case c, const char* name, const char* which,
                                                        std::int64_t count, std::int64_t numSpeakers) {
  DiarizerTimelineError e(c, Kind::invalidInput,
                          std::string("The number of ") + which + " predictions (" + std::to_string(count) +
                              ") isn't a multiple of the speaker count (" + std::to_string(numSpeakers) + ").",
                          std::string(name) + "(" + std::to_string(count) + ", " + std::to_string(numSpeakers) + ")");
  e.count_ = count;
  e.numSpeakers_ = numSpeakers;
  return e;
}

DiarizerTimelineError DiarizerTimelineError::misalignedFinalizedPredictions(std::int64_t count,
                                                                            std::int64_t numSpeakers) {
  return misaligned(Case::misalignedFinalizedPredictions, "misalignedFinalizedPredictions", "finalized", count,
                    numSpeakers);
}

DiarizerTimelineError DiarizerTimelineError::misalignedTentativePredictions(std::int64_t count,
                                                                            std::int64_t numSpeakers) {
  return misaligned(Case::misalignedTentativePredictions, "misalignedTentativePredictions", "tentative", count,
                    numSpeakers);
}

}  // namespace sonveil
