#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace platform::audio {

// Where the frames of a capture stream lie in time, as frame positions counted from a fixed
// epoch on the steady clock. Nothing in a stream says when its frames were captured, but each
// arrival bounds it: a fragment was captured before it arrived, and before whatever is known to
// have been captured after it (its backlog). The frames follow one another while the stream
// keeps up with the wall clock. When it falls behind, what comes next is one of two things:
// audio held back somewhere (a stalled server catching up, or the reader itself frozen or
// starved), which belongs right after the last frame, or fresh audio after a real loss, which
// belongs at the wall clock with the time between as a gap. The timeline holds fragments back
// while it cannot tell the two apart, at most kDecide seconds after the last sign of either.
//
// Audio whose capture time is bounded goes no later than that bound, whatever came before it:
// frames whose time is already covered (a fragment placed too late for lack of a better bound)
// are dropped rather than written after it, so a side never runs ahead of the wall clock and
// no frame lands twice.
class StreamTimeline {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // How far a stream may be off the wall clock before it counts as behind or ahead: delivery
  // jitter and the servers' fragments stay well below it.
  static constexpr double kSlack = 0.1;
  // Seconds after the last sign of held-back audio that decide the rest is fresh.
  static constexpr double kDecide = 0.25;
  // Seconds of frames beyond the time since the first of them that show held-back audio.
  static constexpr double kAhead = 0.1;
  // Seconds before the first arrival of a catch-up that its fresh audio may have been captured:
  // a server queues fresh audio behind held-back audio only once the reader drains it.
  static constexpr double kFresh = 0.02;
  // Seconds a decision that comes late (the reader was held up, the decision with it) waits
  // once more for what came meanwhile.
  static constexpr double kLate = 0.02;
  // Seconds a decision that held frames are fresh waits for a report of the server's that was
  // asked for: a reader held up gets it behind all that waited for it.
  static constexpr double kAnswer = 10.0;
  // Seconds a report that came long after it was made shows the reader late, unless a prompt
  // one comes first (reports come every second or two while the reader runs).
  static constexpr double kLateFor = 3.0;
  // The share of the time a reader starved of processor time is kept waiting for one, at least.
  static constexpr double kStarved = 0.25;
  // Seconds a reader on time may go without a fragment while a queue waits for it (at least
  // half a fragment): longer, and the queue was not there.
  static constexpr double kWaited = 0.03;

  // The next `frames` frames of the stream, in arrival order: where they go, or nowhere when
  // their time is already covered.
  struct Piece {
    uint32_t frames = 0;
    std::optional<double> position;
    friend bool operator==(const Piece&, const Piece&) = default;
  };

  StreamTimeline(double rate, TimePoint epoch) : rate_(rate), epoch_(epoch) {}

  // The most frames the server keeps for a reader that does not take them (0: not known).
  void limitQueue(double frames) { queueLimit_ = frames; }
  // A fragment of `frames` frames arrived at `now`; at least `backlog` more frames were captured
  // after it by then (those already waiting behind it). Since the one before, the reader was
  // ready to run but kept from a processor for `keptWaiting` seconds (starved of processor time).
  void arrive(TimePoint now, uint32_t frames, size_t backlog, double keptWaiting = 0);
  // The server said at `when` that it had written `frames` frames of the stream in all, and
  // the report arrived at `now`. What it wrote before the last of them was captured earlier
  // still, whenever it arrives; and a report that took long came behind audio that waited
  // for a reader held up.
  void written(TimePoint when, TimePoint now, double frames);
  // Such a report was asked for at `when`.
  void asked(TimePoint when) { asked_ = when; }
  // The pieces decided by now, oldest first. Together they cover every frame that arrived, once
  // and in order.
  std::vector<Piece> place(TimePoint now);
  // Decides every held frame now, on what is known (the stream ends).
  std::vector<Piece> flush(TimePoint now);
  // When place() can decide held frames without a further arrival; none while none is held.
  std::optional<TimePoint> due() const;
  // Fragments (or what is left of them) that arrived but are not decided yet.
  size_t held() const { return held_.size(); }

 private:
  struct Held {
    double latest;  // the latest position its first frame can have been captured at
    uint32_t frames;
    double end;     // frames of the stream up to its last
    double arrived;  // the latest as its arrival alone tells
  };
  // The server's last report claimed frames that never came as fast as a queue hands them
  // over: it counted what it dropped, and bounds nothing.
  void distrustReport();
  // Whether the reader was kept from a processor much of the time lately, with `keptWaiting`
  // seconds more since the last arrival.
  bool starved(TimePoint now, double keptWaiting);
  // Marks where a full queue began to drop, from a report and the arrivals before it.
  void noteFill();
  // Bounds a fragment by the reports that cover it.
  void bound(Held& h) const;
  // From the first arrival behind the wall clock until the stream is in step again or the rest
  // is judged fresh.
  struct Behind {
    TimePoint since;          // that arrival
    uint32_t firstFrames;     // its length
    double arrived = 0;       // frames arrived since, that one included
    double ahead = 0;         // the most they were ahead of real time since it
    double mark = 0;          // the most at aheadAt: the last arrival that took them further
    TimePoint aheadAt{};      // ahead by more than delivery jitter
    double released = 0;      // frames placed as held-back audio since
    bool catchingUp = false;  // so far ahead that some of them were held back
    bool late = false;        // placed as late because more waited behind them
  };
  static TimePoint::duration span(double seconds);
  static TimePoint::duration decideTime();
  // When held frames are decided at the latest, without a further arrival.
  TimePoint deadline() const;
  double framesAt(TimePoint t) const;
  void decide(TimePoint now);
  // The latest start of the held frames if they are one run: no frame later than its bound.
  double anchor() const;
  // Frames since the stream fell behind that are audio held back, in all.
  double heldBack() const;
  // Hands out the first `count` held frames at next_ (or nowhere), splitting a fragment if needed.
  void release(double count, bool placed);

  double rate_;
  TimePoint epoch_;
  double queueLimit_ = 0;
  std::optional<double> next_;  // position of the next frame
  bool inStepSinceStart_ = true;  // never behind, nothing dropped, next_ never moved since the start
  std::deque<Held> held_;
  double heldFrames_ = 0;
  double waiting_ = 0;          // frames known to wait behind the last fragment that arrived
  double arrived_ = 0;          // frames of the stream that arrived
  double written_ = 0;          // frames the server had written by its last report...
  std::optional<double> writtenAt_;  // ...and when, as a position
  TimePoint heldSince_{};       // arrival of the first held fragment
  std::optional<Behind> behind_;
  TimePoint lookedFor_{};                // the deadline that came too late...
  std::optional<TimePoint> lookAgain_;   // ...and when to look again
  std::optional<TimePoint> asked_;       // a report is on its way, asked for then
  std::optional<TimePoint> readerLateAt_;  // the last report showed the reader held up then
  std::optional<TimePoint> reportedAt_;    // when the last report arrived
  struct Report {
    double written, at;  // frames the server had written, and when, as a position
  };
  std::deque<Report> reports_;  // those that may still bound frames to come, oldest first
  struct Fill {
    double written, at, arrived;  // a report, and the frames that had arrived by then
  };
  std::optional<Fill> lastReport_;
  double lastFrames_ = 0;   // frames of the last fragment that arrived
  std::deque<Fill> reads_;  // since its time: when fragments arrived, and the frames before them
  std::optional<double> dropsFrom_;   // frames the server had written when its queue was full...
  std::optional<double> dropsUntil_;  // ...and when it was not any more
  bool dropsSeen_ = false;            // dropsFrom_ is where it filled, not where it would
  double keptRecently_ = 0;  // seconds kept waiting, fading (see starved())
  double discount_ = 0;                    // frames the reports counted that never came
  std::optional<TimePoint> distrustedAt_;  // when a report last did
  std::optional<TimePoint> lastArrival_;
  std::vector<Piece> out_;
};

}  // namespace platform::audio
