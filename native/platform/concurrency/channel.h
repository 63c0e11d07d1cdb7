#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace platform {

// Closable blocking channel (the stand-in for an async stream). The producer closes it,
// optionally with an error that the consumer's receive() rethrows after the queued items.
// `capacity` 0 means unbounded.
template <typename T>
class Channel {
 public:
  explicit Channel(size_t capacity = 0) : capacity_(capacity) {}

  // Returns false when the channel is closed (the item is dropped).
  bool send(T item) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [&] { return closed_ || capacity_ == 0 || items_.size() < capacity_; });
    if (closed_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_one();
    return true;
  }

  // Next item; nullopt once closed and drained. Rethrows the close error after draining.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (!items_.empty()) {
      T item = std::move(items_.front());
      items_.pop_front();
      not_full_.notify_one();
      return item;
    }
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
  }

  void close(std::exception_ptr error = nullptr) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    error_ = error;
    not_empty_.notify_all();
    not_full_.notify_all();
  }

  bool isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable not_empty_, not_full_;
  std::deque<T> items_;
  bool closed_ = false;
  std::exception_ptr error_;
};

}  // namespace platform
