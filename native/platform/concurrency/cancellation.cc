#include "platform/concurrency/cancellation.h"

namespace platform {

void CancellationToken::cancel() const {
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled.exchange(true)) return;
    handlers.swap(state_->handlers);
  }
  for (auto& h : handlers) h();
}

void CancellationToken::onCancel(std::function<void()> fn) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled.load()) {
      state_->handlers.push_back(std::move(fn));
      return;
    }
  }
  fn();
}

}  // namespace platform
