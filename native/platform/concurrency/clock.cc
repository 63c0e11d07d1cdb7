#include "platform/concurrency/clock.h"

namespace platform {

SteadyClock& SteadyClock::shared() {
  static SteadyClock clock;
  return clock;
}

Clock::time_point ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::advance(duration d) {
  std::lock_guard lock(mutex_);
  now_ += d;
}

void ManualClock::waitStep(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           time_point) {
  cv.wait_for(lock, std::chrono::milliseconds(1));
}

}  // namespace platform
