#include "sonveil/asr/streaming/engine_lock.h"

#include "platform/base/error.h"

namespace sonveil {

EngineLock::Hold::~Hold() {
  if (guard_.owns_lock()) guard_.unlock();
  runDeferred();
}

void EngineLock::Hold::runDeferred() {
  std::vector<std::function<void()>> actions;
  actions.swap(deferred_);
  for (auto& action : actions) {
    // A callback that throws must not take the engine down with it, nor the callbacks after it.
    try {
      action();
    } catch (const std::exception& error) {
      lock_.logger_.error("Callback failed: " + platform::describe(error));
    }
  }
}

void deferCallback(EngineLock::Hold& hold, const std::function<void(const std::string&)>& callback,
                   std::string text) {
  if (!callback) return;
  hold.defer([callback, text = std::move(text)] { callback(text); });
}

}  // namespace sonveil
