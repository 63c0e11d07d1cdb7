#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace platform::audio {

// Where the fragments of a capture stream lie in time, as frame positions counted from a fixed
// epoch on the steady clock. A stream's frames follow one another while it keeps up with the
// wall clock. When it falls behind (nothing came for a while), what comes next is one of two
// things: audio the sound server held back and now hands over faster than real time (a server
// that stalled and catches up; it belongs right after the last frame), or fresh audio after a
// real dropout (it belongs at the wall clock, and the time between is a gap). The timeline holds
// fragments back while it cannot tell the two apart, at most kDecide seconds.
class StreamTimeline {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // How far a stream may lag the wall clock before it counts as behind: delivery jitter and
  // the server's fragments stay well below it.
  static constexpr double kSlack = 0.1;
  // Seconds of arrivals at real-time pace that show a dropout.
  static constexpr double kDecide = 0.25;
  // Seconds of frames beyond the time they took to arrive that show a catch-up.
  static constexpr double kAhead = 0.1;

  StreamTimeline(double rate, TimePoint epoch) : rate_(rate), epoch_(epoch) {}

  // A fragment of `frames` frames arrived at `now`, with `backlog` more frames already waiting
  // behind it.
  void arrive(TimePoint now, uint32_t frames, size_t backlog);
  // The start positions of the fragments placed by now, oldest first: every fragment that
  // arrived is placed once, in the order of arrival.
  std::vector<double> place(TimePoint now);
  // When place() can place held fragments without a further arrival; none while none is held.
  std::optional<TimePoint> due() const;
  // Fragments that arrived but are not placed yet.
  size_t held() const { return held_.size(); }

 private:
  struct Held {
    double wallStart;
    uint32_t frames;
    bool fast;  // came sooner after the fragment before it than half its own length
  };
  double framesAt(TimePoint t) const;
  void decide(TimePoint now);
  // Places the first `count` held fragments one after the other from next_.
  void release(size_t count);

  double rate_;
  TimePoint epoch_;
  std::optional<double> next_;  // position of the next frame
  std::optional<TimePoint> lastArrival_;
  std::deque<Held> held_;
  TimePoint holdStart_{};
  double heldFrames_ = 0;
  bool catchingUp_ = false;  // the stream is behind and has been catching up
  std::vector<double> placed_;
};

}  // namespace platform::audio
