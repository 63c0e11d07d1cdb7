#pragma once

// Element storage of a float tensor (internal to the runtime): the tensor's own vector, or a
// caller's array read in place for one prediction. A borrowed buffer is read-only: anything
// that may write through it (non-const access, resizing) first copies it into storage of its
// own, so a kernel can never change the caller's array and no result can alias it.

#include <cstddef>
#include <memory>
#include <vector>

namespace coreml::rt {

class FloatBuffer {
 public:
  using value_type = float;
  using iterator = float*;
  using const_iterator = const float*;

  FloatBuffer() = default;
  FloatBuffer(std::vector<float> values) : own_(std::move(values)) {}  // NOLINT: drop-in for the vector
  FloatBuffer& operator=(std::vector<float> values) {
    dropBorrow();
    own_ = std::move(values);
    return *this;
  }
  // Copies of a borrowed buffer borrow the same elements (and keep their owner alive).
  FloatBuffer(const FloatBuffer&) = default;
  FloatBuffer(FloatBuffer&& other) noexcept
      : own_(std::move(other.own_)), borrowed_(other.borrowed_), count_(other.count_), owner_(std::move(other.owner_)) {
    other.borrowed_ = nullptr;
    other.count_ = 0;
  }
  FloatBuffer& operator=(const FloatBuffer&) = default;
  FloatBuffer& operator=(FloatBuffer&& other) noexcept {
    if (this == &other) return *this;
    own_ = std::move(other.own_);
    borrowed_ = other.borrowed_;
    count_ = other.count_;
    owner_ = std::move(other.owner_);
    other.borrowed_ = nullptr;
    other.count_ = 0;
    return *this;
  }

  // `count` elements at `data`, valid while `owner` lives.
  static FloatBuffer borrow(const float* data, size_t count, std::shared_ptr<const void> owner) {
    FloatBuffer b;
    b.borrowed_ = data;
    b.count_ = count;
    b.owner_ = std::move(owner);
    return b;
  }
  bool borrowed() const { return borrowed_ != nullptr; }
  // What keeps borrowed elements alive (null for storage of its own).
  const std::shared_ptr<const void>& owner() const { return owner_; }

  size_t size() const { return borrowed_ ? count_ : own_.size(); }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return borrowed_ ? 0 : own_.capacity(); }

  const float* data() const { return borrowed_ ? borrowed_ : own_.data(); }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size(); }
  const float& operator[](size_t k) const { return data()[k]; }

  float* data() {
    ensureOwn();
    return own_.data();
  }
  float* begin() { return data(); }
  float* end() { return data() + size(); }
  float& operator[](size_t k) {
    ensureOwn();
    return own_[k];
  }

  void resize(size_t n) {
    ensureOwn();
    own_.resize(n);
  }
  void assign(size_t n, float value) {
    dropBorrow();
    own_.assign(n, value);
  }
  template <typename It>
  void assign(It first, It last) {
    if (borrowed_) {
      std::vector<float> values(first, last);  // the range may be the borrowed elements
      dropBorrow();
      own_ = std::move(values);
      return;
    }
    own_.assign(first, last);
  }
  void push_back(float v) {
    ensureOwn();
    own_.push_back(v);
  }
  void clear() {
    dropBorrow();
    own_.clear();
  }
  // The storage of its own (empty while borrowing), e.g. to hand it back to the kept buffers.
  std::vector<float>& ownVector() { return own_; }

  friend bool operator==(const FloatBuffer& a, const FloatBuffer& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (!(a[k] == b[k])) return false;
    return true;
  }
  friend bool operator==(const FloatBuffer& a, const std::vector<float>& b) { return a == FloatBuffer::borrow(b.data(), b.size(), nullptr); }

 private:
  void ensureOwn() {
    if (__builtin_expect(borrowed_ != nullptr, 0)) copyBorrowed();
  }
  void copyBorrowed();  // the borrowed elements into storage of its own
  void dropBorrow() {
    borrowed_ = nullptr;
    count_ = 0;
    owner_.reset();
  }

  std::vector<float> own_;
  const float* borrowed_ = nullptr;
  size_t count_ = 0;
  std::shared_ptr<const void> owner_;
};

}  // namespace coreml::rt
