#include "platform/audio/stream_timeline.h"

#include <cmath>
#include <utility>

namespace platform::audio {

double StreamTimeline::framesAt(TimePoint t) const {
  return std::chrono::duration<double>(t - epoch_).count() * rate_;
}

void StreamTimeline::arrive(TimePoint now, uint32_t frames, size_t backlog) {
  double wallStart = framesAt(now) - static_cast<double>(backlog) - static_cast<double>(frames);
  bool fast = lastArrival_ && std::chrono::duration<double>(now - *lastArrival_).count() * rate_ < frames / 2.0;
  lastArrival_ = now;
  if (!next_) next_ = std::floor(wallStart);
  // Behind even with what waits placed after the last frame?
  bool behind = wallStart - (*next_ + heldFrames_) > kSlack * rate_;
  if (held_.empty()) {
    holdStart_ = now;
    heldFrames_ = 0;
  }
  held_.push_back({wallStart, frames, fast});
  heldFrames_ += frames;
  if (!behind) {
    // In step with the wall clock (again): all of it follows on.
    catchingUp_ = false;
    release(held_.size());
    return;
  }
  decide(now);
}

std::vector<double> StreamTimeline::place(TimePoint now) {
  decide(now);
  return std::exchange(placed_, {});
}

std::optional<StreamTimeline::TimePoint> StreamTimeline::due() const {
  if (held_.empty()) return std::nullopt;
  return holdStart_ + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(kDecide));
}

void StreamTimeline::decide(TimePoint now) {
  if (held_.empty()) return;
  double elapsed = std::chrono::duration<double>(now - holdStart_).count();
  if (heldFrames_ > (elapsed + kAhead) * rate_) {
    // Faster than real time: audio that was held back, in its own place after the last frame.
    catchingUp_ = true;
    release(held_.size());
  } else if (elapsed >= kDecide) {
    // At real-time pace: nothing will fill the time behind, which is a dropout. The fresh audio
    // starts where the wall clock put the first of it; the last of a catch-up before it (what
    // still came fast) keeps its place.
    size_t caughtUp = 0;
    if (catchingUp_)
      while (caughtUp < held_.size() && held_[caughtUp].fast) ++caughtUp;
    release(caughtUp);
    if (!held_.empty()) {
      next_ = std::floor(held_.front().wallStart);
      release(held_.size());
    }
    catchingUp_ = false;
  }
}

void StreamTimeline::release(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    placed_.push_back(*next_);
    *next_ += held_.front().frames;
    heldFrames_ -= held_.front().frames;
    held_.pop_front();
  }
}

}  // namespace platform::audio
