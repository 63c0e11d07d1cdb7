#pragma once

#include <chrono>
#include <deque>

namespace platform::x11 {

// Key events this process synthesized and has not yet seen come back as raw events. Raw events
// from the XTest keyboard that match an entry are the process's own and are consumed; entries
// that never come back (the server may drop a release of a key it does not hold) expire.
class OwnKeyLedger {
 public:
  using Clock = std::chrono::steady_clock;

  void expect(int keycode, bool press, Clock::time_point now = Clock::now());
  // True (and the entry is removed) when an unexpired entry matches.
  bool consume(int keycode, bool press, Clock::time_point now = Clock::now());
  bool empty() const { return entries_.empty(); }

  static constexpr std::chrono::milliseconds kLifetime{2000};

 private:
  struct Entry {
    int keycode;
    bool press;
    Clock::time_point expires;
  };
  void expire(Clock::time_point now);
  std::deque<Entry> entries_;
};

}  // namespace platform::x11
