#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace sonveil {

// A model set loaded on first use and then shared by copy. Loading runs outside the lock, so
// two first callers may both load; the later result is kept.
template <class Models>
class SharedModelSet {
 public:
  std::optional<Models> get() const {
    std::lock_guard lock(mutex_);
    return models_;
  }

  // Keeps what `load` returns unless a set is held already; whether it loaded.
  template <class Load>
  bool loadOnce(Load&& load) {
    if (get()) return false;
    Models loaded = load();
    std::lock_guard lock(mutex_);
    models_ = std::move(loaded);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Models> models_;
};

}  // namespace sonveil
