#include "platform/coreml/tensor.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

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

LoadLimitScope::LoadLimitScope() : outer_(!tLoading) { tLoading = true; }

LoadLimitScope::~LoadLimitScope() {
  if (outer_) tLoading = false;
}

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

Tensor Tensor::floats(ScalarType dtype, Shape shape, float value) {
  Tensor t;
  t.dtype = dtype;
  t.f.assign(allocationCount(shape), value);
  t.shape = std::move(shape);
  return t;
}

Tensor Tensor::ints(ScalarType dtype, Shape shape, int32_t value) {
  Tensor t;
  t.dtype = dtype;
  t.i.assign(allocationCount(shape), value);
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
    t.i.resize(t.f.size());
    for (size_t k = 0; k < t.f.size(); ++k) {
      t.i[k] = dtype == ScalarType::Bool ? (t.f[k] != 0.0f) : clampInt(t.f[k], lo, hi);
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
