#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/concurrency/clock.h"

namespace platform {

// A serial work queue on its own thread (the stand-in for a serial dispatch queue):
// work items run one at a time in submission order; delayed items run when their
// deadline passes on the queue's clock. The destructor drains pending immediate work,
// drops delayed work, and joins.
class SerialQueue {
 public:
  explicit SerialQueue(std::string label, Clock& clock = SteadyClock::shared());
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  void async(std::function<void()> work);
  void asyncAfter(Clock::duration delay, std::function<void()> work);

  // Runs `work` on the queue and waits for it; exceptions propagate to the caller.
  // Called from the queue's own thread, it runs inline (no deadlock).
  template <typename F>
  auto sync(F&& work) -> decltype(work()) {
    if (isCurrent()) return work();
    using R = decltype(work());
    std::packaged_task<R()> task(std::forward<F>(work));
    auto fut = task.get_future();
    async([&task] { task(); });
    return fut.get();
  }

  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  // Wakes the worker so it re-reads a manual clock.
  void poke();

 private:
  void run();

  std::string label_;
  Clock& clock_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> items_;
  uint64_t seq_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
