#include "platform/coreml/tensor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <type_traits>

#include "platform/coreml/data_type.h"

namespace coreml::rt {

void execFail(const std::string& message) { throw MLModelError(MLModelError::Code::execution, message); }

int64_t shapeSize(const Shape& shape) {
  int64_t n = 1;
  for (int64_t d : shape) {
    if (d < 0) execFail("negative dimension in shape " + shapeText(shape));
    if (d != 0 && n > (int64_t{1} << 40) / d) execFail("shape too large: " + shapeText(shape));
    n *= d;
  }
  return n;
}

namespace {

thread_local bool tLoading = false;

int64_t physicalMemory() {
  static const int64_t bytes = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return int64_t{1} << 34;  // unknown: assume 16 GiB
    return static_cast<int64_t>(pages) * static_cast<int64_t>(pageSize);
  }();
  return bytes;
}

// Element count of a tensor about to be made, held to the limit in force on this thread.
size_t allocationCount(const Shape& shape) {
  const int64_t n = shapeSize(shape);
  const int64_t limit = tLoading ? loadTensorByteLimit() : tensorByteLimit();
  if (n > limit / 4) {
    execFail("a tensor of shape " + shapeText(shape) + " needs " + std::to_string(n) + " x 4 bytes, more than the " +
             std::to_string(limit) + (tLoading ? " bytes one tensor may take while a model loads"
                                               : " bytes of this machine's memory"));
  }
  return static_cast<size_t>(n);
}

}  // namespace

int64_t tensorByteLimit() { return physicalMemory(); }

namespace {
std::atomic<int64_t> gLoadLimitOverride{0};
}  // namespace

int64_t loadTensorByteLimit() {
  const int64_t chosen = gLoadLimitOverride.load(std::memory_order_relaxed);
  const int64_t standard = std::min(physicalMemory() / 8, int64_t{1} << 31);
  return chosen > 0 ? std::min(chosen, standard) : standard;
}

void setLoadTensorByteLimit(int64_t bytes) { gLoadLimitOverride.store(bytes, std::memory_order_relaxed); }

std::string shapeText(const Shape& shape) {
  std::string out = "[";
  for (size_t k = 0; k < shape.size(); ++k) out += (k ? ", " : "") + std::to_string(shape[k]);
  return out + "]";
}

int64_t Tensor::size() const {
  int64_t n = 1;
  for (int64_t d : shape) n *= d;
  return n;
}

int64_t Tensor::intAt(int64_t k) const {
  if (!isFloat()) return i[k];
  float v = f[k];
  if (!(v == v)) return 0;
  if (v >= 9.2e18f) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

namespace {

// Buffers from this size on are kept: a prediction's results come back at the same sizes, so
// from its second run on the runtime neither allocates nor zero-fills them. From 1 MiB they get
// 64 bytes more (room to align an array inside) and huge pages.
constexpr size_t kKeptMinBytes = size_t{1} << 12;
constexpr size_t kLargeBytes = size_t{1} << 20;
constexpr size_t kHugePageBytes = size_t{1} << 21;

size_t keptLimit() { return static_cast<size_t>(std::min(physicalMemory() / 8, int64_t{1} << 30)); }

// Element buffers of dead tensors, handed to new tensors that fit them (at most half again
// the size asked for, the smallest that does), oldest dropped first beyond the bound.
class KeptBuffers {
 public:
  template <typename T>
  std::vector<T> take(size_t n) {
    std::vector<T> out;
    if (n * sizeof(T) >= kKeptMinBytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      Pool<T>& pool = poolOf<T>();
      const auto fit = pool.byCapacity.lower_bound(n);
      if (fit != pool.byCapacity.end() && fit->first - n <= n / 2) {
        out = std::move(fit->second->buffer);
        pool.order.erase(fit->second);
        pool.byCapacity.erase(fit);
        bytes_ -= out.capacity() * sizeof(T);
        return out;
      }
    }
    // 64 bytes over: an array of the same size, aligned inside the buffer, can take it later.
    const size_t reserved = n * sizeof(T) >= kLargeBytes ? n + 64 / sizeof(T) : n;
    out.reserve(reserved);
    adviseHugePages(out.data(), reserved * sizeof(T));
    return out;
  }

  template <typename T>
  void giveBack(std::vector<T>& v) noexcept {
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < kKeptMinBytes || bytes > keptLimit()) return;
    std::vector<float> droppedF;
    std::vector<int32_t> droppedI;
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      // Kept at its size: a result of the same size taken later and written whole
      // (floatsUnset) needs no pass to size it.
      Pool<T>& pool = poolOf<T>();
      const size_t capacity = v.capacity();
      auto at = pool.order.insert(pool.order.end(), Entry<T>{std::move(v), {}, tLoading});
      at->index = pool.byCapacity.emplace(capacity, at);
      bytes_ += bytes;
      // Beyond the bound the oldest go, freed after the lock is let go.
      while (bytes_ > keptLimit()) {
        if (!floats_.order.empty()) {
          droppedF = std::move(floats_.order.front().buffer);
          floats_.byCapacity.erase(floats_.order.front().index);
          floats_.order.pop_front();
          bytes_ -= droppedF.capacity() * sizeof(float);
        } else {
          droppedI = std::move(ints_.order.front().buffer);
          ints_.byCapacity.erase(ints_.order.front().index);
          ints_.order.pop_front();
          bytes_ -= droppedI.capacity() * sizeof(int32_t);
        }
      }
    } catch (...) {
      // Not kept: the buffer is simply freed.
    }
  }

  void release() {
    Pool<float> f;
    Pool<int32_t> i;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f.order.swap(floats_.order);
      f.byCapacity.swap(floats_.byCapacity);
      i.order.swap(ints_.order);
      i.byCapacity.swap(ints_.byCapacity);
      bytes_ = 0;
    }
  }

  int64_t bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64_t>(bytes_);
  }

  // Lets go of the buffers given back while models loaded: sized for a load's own work (weights
  // decoded, ops folded), predictions rarely ask for them again.
  void releaseFromLoad() {
    Pool<float> f;
    Pool<int32_t> i;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      moveFromLoad(floats_, f);
      moveFromLoad(ints_, i);
    }
  }

 private:
  template <typename T>
  struct Entry;
  // Buffers in the order they were given back, and found by capacity.
  template <typename T>
  struct Pool {
    std::list<Entry<T>> order;
    std::multimap<size_t, typename std::list<Entry<T>>::iterator> byCapacity;
  };
  template <typename T>
  struct Entry {
    std::vector<T> buffer;
    typename std::multimap<size_t, typename std::list<Entry<T>>::iterator>::iterator index;
    bool fromLoad = false;
  };

  // Moves the entries given back during a load into `out` (freed with it, outside the lock).
  template <typename T>
  void moveFromLoad(Pool<T>& pool, Pool<T>& out) {
    for (auto at = pool.order.begin(); at != pool.order.end();) {
      const auto next = std::next(at);
      if (at->fromLoad) {
        bytes_ -= at->buffer.capacity() * sizeof(T);
        pool.byCapacity.erase(at->index);
        out.order.splice(out.order.end(), pool.order, at);
      }
      at = next;
    }
  }

  template <typename T>
  Pool<T>& poolOf() {
    if constexpr (std::is_same_v<T, float>) return floats_;
    else return ints_;
  }

  std::mutex mutex_;
  Pool<float> floats_;
  Pool<int32_t> ints_;
  size_t bytes_ = 0;
};

// Never destroyed: tensors held by statics die after it would.
KeptBuffers& kept() {
  static KeptBuffers* pool = new KeptBuffers();
  return *pool;
}

}  // namespace

void releaseKeptBuffers() { kept().release(); }

LoadLimitScope::LoadLimitScope() : outer_(!tLoading) { tLoading = true; }

LoadLimitScope::~LoadLimitScope() {
  if (!outer_) return;
  tLoading = false;
  kept().releaseFromLoad();
}

void FloatBuffer::copyBorrowed() {
  std::vector<float> values = kept().take<float>(count_);
  values.assign(borrowed_, borrowed_ + count_);
  dropBorrow();
  kept().giveBack(own_);
  own_ = std::move(values);
}

std::vector<float> takeFloatBuffer(size_t n) { return kept().take<float>(n); }

void keepFloatBuffer(std::vector<float>& buffer) noexcept { kept().giveBack(buffer); }

int64_t keptBufferBytes() { return kept().bytes(); }

void adviseHugePages(void* data, size_t bytes) {
  if (bytes < 2 * kHugePageBytes || data == nullptr) return;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePageBytes - 1);
  // Only advice: a kernel without transparent huge pages leaves the block as it is.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

Tensor::Tensor(const Tensor& other) { *this = other; }

Tensor& Tensor::operator=(const Tensor& other) {
  if (this == &other) return *this;
  if (!other.f.borrowed() && f.capacity() < other.f.size()) {
    kept().giveBack(f.ownVector());
    f = kept().take<float>(other.f.size());
  }
  if (i.capacity() < other.i.size()) {
    kept().giveBack(i);
    i = kept().take<int32_t>(other.i.size());
  }
  // Copy assignment keeps the capacity it has.
  f = other.f;
  i = other.i;
  dtype = other.dtype;
  shape = other.shape;
  s = other.s;
  kind = other.kind;
  items = other.items;
  keys = other.keys;
  elemType = other.elemType;
  elemShape = other.elemShape;
  dynamicLength = other.dynamicLength;
  return *this;
}

Tensor& Tensor::operator=(Tensor&& other) noexcept {
  if (this == &other) return *this;
  kept().giveBack(f.ownVector());
  kept().giveBack(i);
  f = std::move(other.f);
  i = std::move(other.i);
  dtype = other.dtype;
  shape = std::move(other.shape);
  s = std::move(other.s);
  kind = other.kind;
  items = std::move(other.items);
  keys = std::move(other.keys);
  elemType = other.elemType;
  elemShape = std::move(other.elemShape);
  dynamicLength = other.dynamicLength;
  return *this;
}

Tensor::~Tensor() {
  kept().giveBack(f.ownVector());
  kept().giveBack(i);
}

Tensor Tensor::floats(ScalarType dtype, Shape shape, float value) {
  Tensor t;
  t.dtype = dtype;
  const size_t n = allocationCount(shape);
  t.f = kept().take<float>(n);
  t.f.assign(n, value);
  t.shape = std::move(shape);
  return t;
}

Tensor Tensor::floatsUnset(ScalarType dtype, Shape shape) {
  Tensor t;
  t.dtype = dtype;
  const size_t n = allocationCount(shape);
  t.f = kept().take<float>(n);
  t.f.resize(n);
  t.shape = std::move(shape);
  return t;
}

Tensor Tensor::floatsBorrowed(ScalarType dtype, Shape shape, const float* data, std::shared_ptr<const void> owner) {
  Tensor t;
  t.dtype = dtype;
  const size_t n = allocationCount(shape);
  t.f = FloatBuffer::borrow(data, n, std::move(owner));
  t.shape = std::move(shape);
  return t;
}

Tensor Tensor::ints(ScalarType dtype, Shape shape, int32_t value) {
  Tensor t;
  t.dtype = dtype;
  const size_t n = allocationCount(shape);
  t.i = kept().take<int32_t>(n);
  t.i.assign(n, value);
  t.shape = std::move(shape);
  return t;
}

Tensor Tensor::like(ScalarType dtype, Shape shape) {
  return mil::isFloatType(dtype) ? floats(dtype, std::move(shape)) : ints(dtype, std::move(shape));
}

Tensor Tensor::scalarFloat(float v, ScalarType dtype) {
  Tensor t = floats(dtype, {});
  t.f[0] = v;
  return t;
}

Tensor Tensor::scalarInt(int64_t v, ScalarType dtype) {
  Tensor t = ints(dtype, {});
  t.i[0] = static_cast<int32_t>(v);
  return t;
}

Tensor Tensor::string(std::string v) {
  Tensor t;
  t.dtype = ScalarType::String;
  t.s = std::move(v);
  return t;
}

namespace {

int32_t clampInt(double v, double lo, double hi) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::trunc(std::min(std::max(v, lo), hi)));
}

void integerRange(ScalarType t, double* lo, double* hi) {
  switch (t) {
    case ScalarType::Bool: *lo = 0; *hi = 1; return;
    case ScalarType::Int4: *lo = -8; *hi = 7; return;
    case ScalarType::Int8: *lo = -128; *hi = 127; return;
    case ScalarType::Int16: *lo = -32768; *hi = 32767; return;
    case ScalarType::UInt1: *lo = 0; *hi = 1; return;
    case ScalarType::UInt2: *lo = 0; *hi = 3; return;
    case ScalarType::UInt3: *lo = 0; *hi = 7; return;
    case ScalarType::UInt4: *lo = 0; *hi = 15; return;
    case ScalarType::UInt6: *lo = 0; *hi = 63; return;
    case ScalarType::UInt8: *lo = 0; *hi = 255; return;
    case ScalarType::UInt16: *lo = 0; *hi = 65535; return;
    case ScalarType::UInt32: case ScalarType::UInt64: *lo = 0; *hi = 2147483647.0; return;
    default: *lo = -2147483648.0; *hi = 2147483647.0; return;
  }
}

}  // namespace

void conformTo(Tensor& t, ScalarType dtype) {
  if (dtype == ScalarType::String) {
    if (!t.isString()) execFail("expected a string value");
    return;
  }
  if (t.isString()) execFail("a string value cannot be used as a number");
  const bool toFloat = mil::isFloatType(dtype);
  if (toFloat && !t.isFloat()) {
    t.f.assign(t.i.begin(), t.i.end());
    t.i.clear();
  } else if (!toFloat && t.isFloat()) {
    double lo, hi;
    integerRange(dtype, &lo, &hi);
    const FloatBuffer& from = t.f;  // read only: a borrowed input stays uncopied
    t.i.resize(from.size());
    for (size_t k = 0; k < from.size(); ++k) {
      t.i[k] = dtype == ScalarType::Bool ? (from[k] != 0.0f) : clampInt(from[k], lo, hi);
    }
    t.f.clear();
  } else if (!toFloat && dtype != t.dtype) {
    double lo, hi;
    integerRange(dtype, &lo, &hi);
    for (auto& v : t.i) v = dtype == ScalarType::Bool ? (v != 0) : clampInt(v, lo, hi);
  }
  if (dtype == ScalarType::Fp16) {
    roundToHalf(t.f.data(), t.f.size());
  } else if (dtype == ScalarType::Bf16) {
    for (auto& v : t.f) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      bits = (bits + 0x7FFFu + ((bits >> 16) & 1u)) & 0xFFFF0000u;
      std::memcpy(&v, &bits, 4);
    }
  }
  t.dtype = dtype;
}

}  // namespace coreml::rt
