#pragma once

#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// At most one object of type T per audio source. The lock is held only around the map, never
// while an object is being made, so lookups answer at once while a creation loads models; a
// second creation for a source waits for the one in flight instead of making another object
// that the map would lose track of.
template <typename T>
class PerSourceRegistry {
 public:
  using Ptr = std::shared_ptr<T>;

  struct Obtained {
    Ptr object;
    bool created = false;  // false: an object this call found (possibly one it waited for)
  };

  // The source's object, made with `make` when it has none. When the creation in flight for
  // the source fails, a waiting call makes its own; the failed call's error goes to its caller.
  template <typename Make>
  Obtained obtain(AudioSource source, Make&& make) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = objects_.find(source); it != objects_.end()) return {it->second, false};
      if (!creating_.contains(source)) break;
      changed_.wait(lock);
    }
    creating_.insert(source);
    lock.unlock();
    Ptr made;
    try {
      made = make();
    } catch (...) {
      finishCreation(source, nullptr);
      throw;
    }
    finishCreation(source, made);
    return {std::move(made), true};
  }

  Ptr get(AudioSource source) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(source);
    return it == objects_.end() ? nullptr : it->second;
  }

  // Whether the source had an object.
  bool remove(AudioSource source) {
    std::lock_guard lock(mutex_);
    return objects_.erase(source) > 0;
  }

  std::map<AudioSource, Ptr> all() const {
    std::lock_guard lock(mutex_);
    return objects_;
  }

  // Every object, the registry left empty.
  std::map<AudioSource, Ptr> takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(objects_, {});
  }

 private:
  void finishCreation(AudioSource source, Ptr made) {
    {
      std::lock_guard lock(mutex_);
      creating_.erase(source);
      if (made) objects_[source] = std::move(made);
    }
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<AudioSource, Ptr> objects_;
  std::set<AudioSource> creating_;
};

}  // namespace sonveil
