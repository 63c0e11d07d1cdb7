#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/concurrency/cancellation.h"

namespace sonveil {

// A first-come-first-served lock for whole operations: waiters queue in arrival order, a
// release hands the lock straight to the oldest waiter, and a waiter whose token is cancelled
// leaves the queue with platform::CancellationError while the others keep their order.
class ClarentOperationLock {
 public:
  ClarentOperationLock();

  // Throws platform::CancellationError when `cancel` is (or becomes, while queued) cancelled;
  // the lock is then not held.
  void acquire(const platform::CancellationToken& cancel);
  void release();

  // Callers queued behind the holder (for diagnostics and tests).
  std::int64_t waiting() const;

 private:
  struct Waiter {
    bool granted = false;
    bool cancelled = false;
  };
  // Shared with the cancellation handlers, which may outlive the lock.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    std::deque<std::shared_ptr<Waiter>> waiters;
  };
  std::shared_ptr<State> state_;
};

// Holds an acquired operation lock for a scope.
class ClarentOperationGuard {
 public:
  ClarentOperationGuard(ClarentOperationLock& lock, const platform::CancellationToken& cancel) : lock_(lock) {
    lock_.acquire(cancel);
  }
  ~ClarentOperationGuard() { lock_.release(); }
  ClarentOperationGuard(const ClarentOperationGuard&) = delete;
  ClarentOperationGuard& operator=(const ClarentOperationGuard&) = delete;

 private:
  ClarentOperationLock& lock_;
};

}  // namespace sonveil
