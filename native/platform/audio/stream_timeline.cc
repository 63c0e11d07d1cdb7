#include "platform/audio/stream_timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::audio {
namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

double StreamTimeline::framesAt(TimePoint t) const { return seconds(t - epoch_) * rate_; }

void StreamTimeline::arrive(TimePoint now, uint32_t frames, size_t backlog, double keptWaiting) {
  if (frames == 0) return;
  const bool kept = starved(now, keptWaiting);
  if (writtenAt_ && written_ - arrived_ > kSlack * rate_ + frames) {
    // A queue that holds more than the server keeps, or one that a reader on time waited for
    // (it was told of it before its last fragment and the report was prompt), was no queue.
    // A reader starved of processor time waits as long between its turns, though: kept from a
    // processor for most of the wait, or much of the time lately (it may not even be the one
    // kept waiting, but another thread that holds what it needs).
    auto wait = lastArrival_ && reportedAt_ ? now - std::max(*lastArrival_, *reportedAt_) : TimePoint::duration{};
    bool waited = lastArrival_ && reportedAt_ && !readerLateAt_ && !kept && keptWaiting < 0.5 * seconds(wait) &&
                  wait > span(std::max(0.5 * frames / rate_, kWaited));
    if ((queueLimit_ > 0 && written_ - arrived_ > queueLimit_) || waited) distrustReport();
  }
  lastArrival_ = now;
  double latest = framesAt(now) - static_cast<double>(backlog) - frames;
  // The stream starts at once where its first fragment says (a capture that takes over from
  // another must not wait): if that came late, the next ones show it.
  if (!next_) next_ = std::floor(latest);
  if (held_.empty()) heldSince_ = now;
  lastFrames_ = frames;
  if (queueLimit_ > 0) {
    reads_.push_back({0, framesAt(now), arrived_});
    if (reads_.size() > 4096) reads_.pop_front();  // a server that stopped reporting
  }
  arrived_ += frames;
  held_.push_back({latest, frames, arrived_, latest});
  bound(held_.back());
  // What no later fragment can be covered by; the last report stays for the queue it tells of.
  // (The one before the first held frame stays too: see decide().)
  while (reports_.size() > 1 && reports_[1].written <= arrived_ - heldFrames_) reports_.pop_front();
  heldFrames_ += frames;
  waiting_ = std::max(static_cast<double>(backlog), written_ - arrived_);
  if (behind_) behind_->arrived += frames;
  decide(now);
}

bool StreamTimeline::starved(TimePoint now, double keptWaiting) {
  // The time kept waiting, fading over kLateFor: a reader starved of processor time is kept
  // waiting much of the time; a loaded machine keeps it waiting now and then.
  if (lastArrival_) keptRecently_ *= std::exp(-seconds(now - *lastArrival_) / kLateFor);
  keptRecently_ += keptWaiting;
  return keptRecently_ >= kStarved * kLateFor;
}

void StreamTimeline::written(TimePoint when, TimePoint now, double frames) {
  asked_.reset();
  if (now - when > span(kSlack)) {
    readerLateAt_ = now;
  } else {
    readerLateAt_.reset();
  }
  written_ = frames - discount_;
  writtenAt_ = framesAt(when);
  // Each report bounds the frames it covers that are still to come: the earliest that covers
  // a frame has the least between it and the frame the server wrote last.
  while (!reports_.empty() && reports_.back().written >= written_) reports_.pop_back();
  reports_.push_back({written_, *writtenAt_});
  reportedAt_ = now;
  for (Held& h : held_) bound(h);
  if (queueLimit_ > 0) noteFill();
  lastReport_ = Fill{written_, *writtenAt_, arrived_};
  while (!reads_.empty() && reads_.front().at <= *writtenAt_) reads_.pop_front();
}

void StreamTimeline::noteFill() {
  // The frames the reader had taken by a moment (the arrivals after the last report tell).
  auto taken = [&](double at) {
    for (const Fill& r : reads_)
      if (r.at > at) return r.arrived;
    return arrived_;
  };
  const double limit = queueLimit_;
  double queued = written_ - taken(*writtenAt_);
  if (queued > limit * 1.05) return;  // it counted what it dropped (see arrive())
  // A full queue drops what the server captures next and does not count it: what it writes
  // from then on lies after the loss, where the reports place it.
  if (queued >= 0.9 * limit) {
    if (!dropsFrom_ || !dropsSeen_) {
      // Where it filled up: the server wrote in real time, the reader took what it took, and a
      // fragment that did not fit whole was dropped (so it may have ended a fragment early).
      auto fills = [&](double at, double taken) -> std::optional<double> {
        double wrote = lastReport_ ? std::min(lastReport_->written + (at - lastReport_->at), written_) : written_;
        if (wrote + lastFrames_ <= taken + limit) return std::nullopt;
        return std::max(taken + limit - lastFrames_, lastReport_ ? lastReport_->written : 0.0);
      };
      std::optional<double> full;
      for (const Fill& r : reads_)
        if (r.at <= *writtenAt_ && (full = fills(r.at, r.arrived))) break;
      if (!full) full = fills(*writtenAt_, written_ - queued);
      // Not full yet: it will be once the server has written what still fits, at the earliest.
      dropsFrom_ = full ? *full : written_ + (limit - lastFrames_ - queued);
      dropsSeen_ = full.has_value();
    }
    dropsUntil_.reset();
  } else if (dropsFrom_ && !dropsSeen_) {
    dropsFrom_.reset();  // it did not fill up after all
  } else if (dropsFrom_ && !dropsUntil_) {
    dropsUntil_ = written_;
  }
}

void StreamTimeline::distrustReport() {
  // Later reports count the same frames: what they claim beyond them is still believed.
  discount_ += written_ - arrived_;
  distrustedAt_ = lastArrival_;
  writtenAt_.reset();
  reports_.clear();
  lastReport_.reset();
  reads_.clear();
  dropsFrom_.reset();
  dropsUntil_.reset();
  written_ = arrived_;
  for (Held& h : held_) h.latest = h.arrived;
}

void StreamTimeline::bound(Held& h) const {
  for (const Report& r : reports_)
    if (h.end <= r.written) h.latest = std::min(h.latest, r.at - (r.written - h.end) - h.frames);
}

std::vector<StreamTimeline::Piece> StreamTimeline::place(TimePoint now) {
  decide(now);
  return std::exchange(out_, {});
}

std::vector<StreamTimeline::Piece> StreamTimeline::flush(TimePoint now) {
  decide(now);
  if (!held_.empty()) {
    double start = anchor();
    if (start > *next_ + kSlack * rate_ && !(behind_ && behind_->late)) {
      next_ = std::floor(start);
      inStepSinceStart_ = false;
    }
    release(heldFrames_, true);
    behind_.reset();
  }
  return std::exchange(out_, {});
}

std::optional<StreamTimeline::TimePoint> StreamTimeline::due() const {
  if (held_.empty()) return std::nullopt;
  auto d = deadline();
  if (lookAgain_ && lookedFor_ == d) d = std::max(d, *lookAgain_);
  if (asked_) d = std::max(d, *asked_ + span(kAnswer));
  return d;
}

StreamTimeline::TimePoint StreamTimeline::deadline() const {
  auto since = behind_ && behind_->catchingUp ? behind_->aheadAt : heldSince_;
  return since + decideTime();
}

StreamTimeline::TimePoint::duration StreamTimeline::span(double s) {
  return std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(s));
}

StreamTimeline::TimePoint::duration StreamTimeline::decideTime() { return span(kDecide); }

double StreamTimeline::anchor() const {
  // Held frames are taken as one run (what a server hands over is), so each fragment's bound
  // limits the start of the run by the frames before it.
  double start = held_.front().latest, before = 0;
  for (const Held& h : held_) {
    start = std::min(start, h.latest - before);
    before += h.frames;
  }
  return start;
}

double StreamTimeline::heldBack() const {
  const Behind& b = *behind_;
  // A server that catches up goes on capturing: the fresh audio it took meanwhile comes at the
  // end of what it hands over, in the same burst, and after a loss it belongs after the gap.
  // As much as the time since the stream fell behind may be such; what was captured before
  // then is surely not.
  double run = b.released, before = framesAt(b.since) - kFresh * rate_;
  for (const Held& h : held_) {
    if (h.latest + h.frames > before) break;
    run += h.frames;
  }
  return std::max(b.ahead - kFresh * rate_ - b.firstFrames, run);
}

void StreamTimeline::decide(TimePoint now) {
  const double slack = kSlack * rate_;
  while (!held_.empty()) {
    double start = anchor();
    double gap = start - *next_;
    if (gap <= slack) {
      // In step with the wall clock. Frames whose time the timeline has already given out (it
      // placed something too late for lack of a better bound) are dropped: written after it,
      // they would push the side ahead of the clock for good.
      // A stream that has kept in step since its first fragment seems ahead by as much as that
      // one came late (a server slow to start it): within the slack that is no sign of a frame
      // placed twice, and dropping it would cut the sound.
      if (gap < -(inStepSinceStart_ ? slack : slack / 2)) {
        release(std::floor(-gap), false);
        inStepSinceStart_ = false;
      }
      release(heldFrames_, true);
      behind_.reset();
      return;
    }
    // Behind: audio held back and handed over late, faster than real time, or fresh audio after
    // a loss.
    bool heldBackMaybe = true;  // whether the rules below may take them as held back
    if (dropsFrom_) {
      double first = arrived_ - heldFrames_;
      if (first + 1 > *dropsFrom_) {
        // Captured after the server began dropping: no count since an earlier frame tells its
        // time, the report that covers it does.
        double covered = std::floor(std::min({heldFrames_, written_ - first, static_cast<double>(held_.front().frames)}));
        if (covered >= 1) {
          // Between the reports either side of it the server wrote as the reader made room, and
          // dropped the rest: what it wrote is spread over that time as the reader took it.
          double at = start;
          auto after = std::find_if(reports_.begin(), reports_.end(), [&](const Report& r) { return r.written >= first + covered; });
          if (after != reports_.end() && after != reports_.begin()) {
            const Report& prior = *std::prev(after);
            if (prior.written <= first && after->written > prior.written)
              at = prior.at + (first - prior.written) * (after->at - prior.at) / (after->written - prior.written);
          }
          next_ = std::floor(std::clamp(at, *next_, start));
          inStepSinceStart_ = false;
          release(covered, true);
          behind_.reset();
          if (dropsUntil_ && arrived_ - heldFrames_ >= *dropsUntil_) dropsFrom_.reset(), dropsUntil_.reset();
          continue;
        }
        heldBackMaybe = false;  // until a report covers them
      } else {
        // Captured before it began: they follow the frames before them.
        release(std::floor(std::min(heldFrames_, *dropsFrom_ - first)), true);
        behind_.reset();
        continue;
      }
    }
    // A reader that falls behind slowly (starved) is measured afresh now and then, so that the
    // burst when it catches up is told from its slow reading before.
    if (behind_ && behind_->late && !behind_->catchingUp && now - behind_->since >= decideTime())
      behind_.reset();
    inStepSinceStart_ = false;
    if (!behind_) behind_ = Behind{heldSince_, held_.front().frames, heldFrames_};
    Behind& b = *behind_;
    double ahead = b.arrived - seconds(now - b.since) * rate_;
    b.ahead = std::max(b.ahead, ahead);
    if (b.ahead > b.mark + b.firstFrames / 2.0) {
      b.mark = b.ahead;
      b.aheadAt = now;
    }
    if (b.ahead > kAhead * rate_ + b.firstFrames) b.catchingUp = true;
    if (b.catchingUp && heldBackMaybe) {
      double old = std::min(heldBack() - b.released, heldFrames_);
      if (old >= 1) {
        release(std::floor(old), true);
        b.released += std::floor(old);
        continue;
      }
    }
    bool full = queueLimit_ > 0 && waiting_ >= 0.9 * queueLimit_;
    // (Not once the server's reports counted audio it dropped: then what was held back ended
    // where it began to drop, unknown where.)
    bool readerLate = readerLateAt_ && now - *readerLateAt_ < span(kLateFor) &&
                      !(distrustedAt_ && now - *distrustedAt_ < span(kLateFor));
    if (!b.catchingUp && (full || readerLate) && heldBackMaybe) {
      // The reader is late (the server's last report came long after it was made) or a full
      // queue waits behind it, whose server drops what it captures after it: either leaves
      // the bound loose. This is no fresh audio after a loss but the next of what was held
      // back.
      b.released += heldFrames_;
      b.late = true;
      release(heldFrames_, true);
      return;
    }
    TimePoint d = deadline();
    if (now < d) return;
    if (now - d > std::chrono::milliseconds(1) && lookedFor_ != d) {
      // Too late for the decision: the reader itself was held up, and what came meanwhile
      // waits to be read. It may still show held-back audio.
      lookedFor_ = d;
      lookAgain_ = now + span(kLate);
      return;
    }
    if (lookedFor_ == d && now < *lookAgain_) return;
    if (asked_ && now < *asked_ + span(kAnswer)) return;
    // Nothing came faster than real time for a while: nothing will fill the time behind, which
    // is a loss. The fresh audio lies at the wall clock, as early as every arrival allows.
    next_ = std::floor(start);
    release(heldFrames_, true);
    behind_.reset();
    return;
  }
}

void StreamTimeline::release(double count, bool placed) {
  while (count > 0 && !held_.empty()) {
    Held& h = held_.front();
    auto n = static_cast<uint32_t>(std::min<double>(h.frames, count));
    if (n == 0) break;
    out_.push_back({n, placed ? std::optional<double>(*next_) : std::nullopt});
    if (placed) *next_ += n;
    count -= n;
    heldFrames_ -= n;
    if (n == h.frames) {
      held_.pop_front();
    } else {
      h.frames -= n;
      h.latest += n;
      h.arrived += n;
    }
  }
}

}  // namespace platform::audio
