#pragma once

#include <mutex>

namespace sonveil {

// The pieces a synthesis manager has loaded (a `store` with unload() among them), behind one
// lock: read as a copy, changed under the lock, dropped by clear().
template <class Parts>
class ManagerParts {
 public:
  Parts get() const {
    std::lock_guard lock(mutex_);
    return parts_;
  }

  template <class Change>
  void change(Change&& change) {
    std::lock_guard lock(mutex_);
    change(parts_);
  }

  // Unloads the store's models, then forgets every piece.
  void clear() {
    const Parts held = get();
    if (held.store) held.store->unload();
    std::lock_guard lock(mutex_);
    parts_ = {};
  }

 private:
  mutable std::mutex mutex_;
  Parts parts_;
};

}  // namespace sonveil
