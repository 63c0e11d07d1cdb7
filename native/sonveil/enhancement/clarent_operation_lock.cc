#include "sonveil/enhancement/clarent_operation_lock.h"

#include <algorithm>

namespace sonveil {

ClarentOperationLock::ClarentOperationLock() : state_(std::make_shared<State>()) {}

void ClarentOperationLock::acquire(const platform::CancellationToken& cancel) {
  cancel.checkCancelled();
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard guard(state_->mutex);
    if (!state_->held) {
      state_->held = true;
      return;
    }
    state_->waiters.push_back(waiter);
  }
  // Registered outside the mutex: a token cancelled already runs the handler at once.
  cancel.onCancel([state = state_, waiter] {
    std::lock_guard guard(state->mutex);
    auto it = std::find(state->waiters.begin(), state->waiters.end(), waiter);
    if (it == state->waiters.end()) return;  // already handed the lock
    state->waiters.erase(it);
    waiter->cancelled = true;
    state->changed.notify_all();
  });
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return waiter->granted || waiter->cancelled; });
  if (waiter->cancelled) throw platform::CancellationError();
}

void ClarentOperationLock::release() {
  std::lock_guard guard(state_->mutex);
  if (state_->waiters.empty()) {
    state_->held = false;
    return;
  }
  state_->waiters.front()->granted = true;
  state_->waiters.pop_front();
  state_->changed.notify_all();
}

std::int64_t ClarentOperationLock::waiting() const {
  std::lock_guard guard(state_->mutex);
  return static_cast<std::int64_t>(state_->waiters.size());
}

}  // namespace sonveil
