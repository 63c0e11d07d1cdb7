#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The concurrency frame of a streaming engine, a serialized object whose operations may come
// from capture, UI and worker threads at once.
//
// One mutex guards the engine's state. It is held only between suspension points: around a model
// load or prediction the engine releases it (Hold::unlocked), so appendAudio,
// getPartialTranscript and the setters never wait for a model call. Because other operations may
// run during that gap, a window works on copies of the state it needs and commits its results
// only when the state is still the one it started from (Hold::stamp / unchangedSince); a reset,
// a load or another window in between makes it start again from the new state, and a window that
// fails commits nothing.
//
// Callbacks never run under the lock: the engine queues them with a copy of their text
// (Hold::defer) and they run once the lock is released, so a callback may call back into the
// engine.
class EngineLock {
 public:
  explicit EngineLock(AppLogger logger) : logger_(std::move(logger)) {}
  EngineLock(const EngineLock&) = delete;
  EngineLock& operator=(const EngineLock&) = delete;

  class Hold {
   public:
    explicit Hold(EngineLock& lock) : lock_(lock), guard_(lock.mutex_) {}
    // Releases the lock, then runs the queued actions in order.
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Runs `action` after the lock is released (at the next unlocked() or at the end).
    void defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

    // Runs `work` with the lock released and takes the lock again, also when `work` throws.
    template <typename Work>
    auto unlocked(Work&& work) -> decltype(work()) {
      guard_.unlock();
      runDeferred();
      struct Relock {
        std::unique_lock<std::mutex>& guard;
        ~Relock() { guard.lock(); }
      } relock{guard_};
      return work();
    }

    // The state's version: changes whenever the engine marks a change.
    uint64_t stamp() const { return lock_.version_; }
    bool unchangedSince(uint64_t stamp) const { return lock_.version_ == stamp; }
    // Makes work that started from the current state stale.
    void markChanged() { ++lock_.version_; }

   private:
    void runDeferred();

    EngineLock& lock_;
    std::unique_lock<std::mutex> guard_;
    std::vector<std::function<void()>> deferred_;
  };

  // Runs `work` under the lock; actions it defers run after the lock is released.
  template <typename Work>
  auto locked(Work&& work) -> decltype(work(std::declval<Hold&>())) {
    Hold hold(*this);
    return work(hold);
  }

 private:
  AppLogger logger_;
  std::mutex mutex_;
  uint64_t version_ = 0;
};

// Queues a call of `callback` (when set) with its own copy of `text`.
void deferCallback(EngineLock::Hold& hold, const std::function<void(const std::string&)>& callback,
                   std::string text);

}  // namespace sonveil
