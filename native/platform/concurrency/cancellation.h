#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/error.h"

namespace platform {

// Thrown by checkCancelled() when the operation was cancelled.
class CancellationError : public Error {
 public:
  CancellationError() : Error("The operation was cancelled.", "cancelled") {}
};

// Shared cancellation state passed through long operations. Copies share the state.
class CancellationToken {
 public:
  CancellationToken() : state_(std::make_shared<State>()) {}

  void cancel() const;
  bool isCancelled() const { return state_->cancelled.load(std::memory_order_acquire); }
  void checkCancelled() const {
    if (isCancelled()) throw CancellationError();
  }
  // Runs `fn` once on cancel (at once if already cancelled).
  void onCancel(std::function<void()> fn) const;

 private:
  struct State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::vector<std::function<void()>> handlers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
