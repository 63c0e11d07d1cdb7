#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// Monotonic time source that delayed work waits on; tests swap in a ManualClock.
class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;
  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Waits on `cv` until `deadline` on this clock, `pred` holds, or a notify. Returns pred().
  template <typename Pred>
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 time_point deadline, Pred pred) {
    while (!pred()) {
      if (now() >= deadline) return pred();
      waitStep(lock, cv, deadline);
    }
    return true;
  }

 protected:
  virtual void waitStep(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                        time_point deadline) = 0;
};

class SteadyClock : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  static SteadyClock& shared();

 protected:
  void waitStep(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                time_point deadline) override {
    cv.wait_until(lock, deadline);
  }
};

// A clock that only moves when told; waiters poll it in short real sleeps.
class ManualClock : public Clock {
 public:
  time_point now() const override;
  void advance(duration d);

 protected:
  void waitStep(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                time_point deadline) override;

 private:
  mutable std::mutex mutex_;
  time_point now_{};
};

}  // namespace platform
