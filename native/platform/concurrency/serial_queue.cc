#include "platform/concurrency/serial_queue.h"

#include <pthread.h>

namespace platform {

SerialQueue::SerialQueue(std::string label, Clock& clock)
    : label_(std::move(label)), clock_(clock) {
  thread_ = std::thread([this] { run(); });
  // Thread names are limited to 15 bytes; keep the tail, which is the distinctive part.
  std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
  pthread_setname_np(thread_.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    if (isCurrent())
      thread_.detach();
    else
      thread_.join();
  }
}

void SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    // Keyed by the current time, so delayed work whose deadline has passed runs first,
    // as a timer that already fired would have queued it.
    items_.emplace(std::make_pair(clock_.now(), seq_++), std::move(work));
  }
  cv_.notify_all();
}

void SerialQueue::asyncAfter(Clock::duration delay, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    // A delay beyond the clock's range waits for ever instead of wrapping into the past.
    const Clock::time_point now = clock_.now();
    const Clock::time_point deadline =
        delay > Clock::time_point::max() - now ? Clock::time_point::max() : now + delay;
    items_.emplace(std::make_pair(deadline, seq_++), std::move(work));
  }
  cv_.notify_all();
}

void SerialQueue::poke() { cv_.notify_all(); }

void SerialQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (items_.empty()) {
      if (stopping_) return;
      cv_.wait(lock, [&] { return stopping_ || !items_.empty(); });
      continue;
    }
    auto it = items_.begin();
    auto deadline = it->first.first;
    if (clock_.now() < deadline) {
      if (stopping_) return;  // only work delayed into the future is left
      auto first_key = it->first;
      clock_.waitUntil(lock, cv_, deadline, [&] {
        return stopping_ || items_.begin()->first < first_key || clock_.now() >= deadline;
      });
      continue;
    }
    auto work = std::move(it->second);
    items_.erase(it);
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace platform
