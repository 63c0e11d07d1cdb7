#include "platform/coreml/ml_multi_array.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/tensor.h"

namespace coreml {
namespace {

[[noreturn]] void fail(const std::string& message) {
  throw MLModelError(MLModelError::Code::invalidArray, message);
}

int64_t checkedProduct(const MLMultiArray::Shape& shape) {
  int64_t count = 1;
  for (int64_t d : shape) {
    if (d < 0) fail("Negative dimension in array shape");
    if (d != 0 && count > std::numeric_limits<int64_t>::max() / 8 / d) fail("Array shape too large");
    count *= d;
  }
  return count;
}

}  // namespace

MLMultiArray::Shape MLMultiArray::contiguousStrides(const Shape& shape) {
  Shape strides(shape.size());
  int64_t s = 1;
  for (size_t i = shape.size(); i-- > 0;) {
    strides[i] = s;
    const int64_t d = std::max<int64_t>(shape[i], 1);
    if (s > std::numeric_limits<int64_t>::max() / 8 / d) fail("Array shape too large");
    s *= d;
  }
  return strides;
}

void MLMultiArray::init(const Shape& shape, DataType type, const Shape& strides) {
  if (strides.size() != shape.size()) fail("Array strides must have one entry per dimension");
  count_ = checkedProduct(shape);
  int64_t span = count_ == 0 ? 0 : 1;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (strides[i] < 0) fail("Negative stride in array strides");
    if (count_ != 0) {
      if (strides[i] != 0 && shape[i] - 1 > (std::numeric_limits<int64_t>::max() / 8 - span) / strides[i])
        fail("Array strides too large");
      span += (shape[i] - 1) * strides[i];
    }
  }
  type_ = type;
  shape_ = shape;
  strides_ = strides;
  span_ = span;
  capacity_ = span;
}

std::shared_ptr<MLMultiArray> MLMultiArray::make(const Shape& shape, DataType type) {
  return make(shape, type, contiguousStrides(shape));
}

std::shared_ptr<MLMultiArray> MLMultiArray::make(const Shape& shape, DataType type, const Shape& strides) {
  std::shared_ptr<MLMultiArray> array(new MLMultiArray());
  array->init(shape, type, strides);
  size_t bytes = static_cast<size_t>(array->span_) * elementSize(type);
  bytes = std::max<size_t>(64, (bytes + 63) / 64 * 64);
  if (bytes >= (size_t{1} << 20)) {
    // Large arrays (states, outputs) take buffers other large values left, already paged in.
    std::shared_ptr<std::vector<float>> storage;
    try {
      storage = std::make_shared<std::vector<float>>(rt::takeFloatBuffer(bytes / sizeof(float) + 16));
      storage->assign(bytes / sizeof(float) + 16, 0.0f);
    } catch (const std::bad_alloc&) {
      throw MLModelError(MLModelError::Code::invalidArray, "Array allocation failed");
    } catch (const std::length_error&) {
      throw MLModelError(MLModelError::Code::invalidArray, "Array allocation failed");
    }
    const auto address = reinterpret_cast<uintptr_t>(storage->data());
    array->data_ = reinterpret_cast<void*>((address + 63) & ~uintptr_t{63});
    array->release_ = [storage](void*) { rt::keepFloatBuffer(*storage); };
    return array;
  }
  // calloc: small blocks come zeroed without a pass of their own.
  void* base = std::calloc(bytes + 64, 1);
  if (base == nullptr) throw MLModelError(MLModelError::Code::invalidArray, "Array allocation failed");
  const auto address = reinterpret_cast<uintptr_t>(base);
  array->data_ = reinterpret_cast<void*>((address + 64) & ~uintptr_t{63});
  array->release_ = [base](void*) { std::free(base); };
  return array;
}

std::shared_ptr<MLMultiArray> MLMultiArray::wrap(void* data, const Shape& shape, DataType type,
                                                 const Shape& strides, std::function<void(void*)> release) {
  std::shared_ptr<MLMultiArray> array(new MLMultiArray());
  array->init(shape, type, strides);
  if (data == nullptr && array->span_ > 0) fail("Array storage is missing");
  array->data_ = data;
  array->release_ = std::move(release);
  return array;
}

std::shared_ptr<MLMultiArray> MLMultiArray::wrap(void* data, const Shape& shape, DataType type,
                                                 const Shape& strides, int64_t capacity,
                                                 std::function<void(void*)> release) {
  std::shared_ptr<MLMultiArray> array(new MLMultiArray());
  array->init(shape, type, strides);
  if (data == nullptr && array->span_ > 0) fail("Array storage is missing");
  if (capacity < array->span_) fail("Array storage is smaller than its strides need");
  array->data_ = data;
  array->capacity_ = capacity;
  array->release_ = std::move(release);
  return array;
}

std::shared_ptr<MLMultiArray> MLMultiArray::adoptResult(std::shared_ptr<const rt::Tensor> result, float* data,
                                                        const Shape& shape) {
  auto array = wrap(data, shape, DataType::Float32, contiguousStrides(shape));
  array->result_ = std::move(result);
  return array;
}

std::shared_ptr<MLMultiArray> MLMultiArray::view(const std::shared_ptr<MLMultiArray>& source,
                                                 int64_t elementOffset, const Shape& shape,
                                                 const Shape& strides) {
  if (!source) fail("View of a missing array");
  std::shared_ptr<MLMultiArray> array(new MLMultiArray());
  array->init(shape, source->type_, strides);
  if (elementOffset < 0 || (array->span_ > 0 && elementOffset + array->span_ > source->capacity_))
    fail("View lies outside its source array");
  array->capacity_ = array->span_ > 0 ? source->capacity_ - elementOffset : 0;
  array->data_ = static_cast<char*>(source->data_) + elementOffset * static_cast<int64_t>(elementSize(source->type_));
  array->source_ = source;
  return array;
}

MLMultiArray::~MLMultiArray() {
  if (release_) release_(data_);
}

bool MLMultiArray::isContiguous() const { return strides_ == contiguousStrides(shape_) || count_ <= 1; }

int64_t MLMultiArray::storageOffset(int64_t linearIndex) const {
  if (linearIndex < 0 || linearIndex >= count_) fail("Array index out of range");
  int64_t offset = 0;
  for (size_t i = shape_.size(); i-- > 0;) {
    const int64_t d = shape_[i];
    offset += (linearIndex % d) * strides_[i];
    linearIndex /= d;
  }
  return offset;
}

int64_t MLMultiArray::storageOffset(const Shape& index) const {
  if (index.size() != shape_.size()) fail("Array index has the wrong number of dimensions");
  int64_t offset = 0;
  for (size_t i = 0; i < index.size(); ++i) {
    if (index[i] < 0 || index[i] >= shape_[i]) fail("Array index out of range");
    offset += index[i] * strides_[i];
  }
  return offset;
}

double MLMultiArray::readAt(int64_t offset) const {
  switch (type_) {
    case DataType::Float16: return halfToFloat(static_cast<const uint16_t*>(data_)[offset]);
    case DataType::Float32: return static_cast<const float*>(data_)[offset];
    case DataType::Float64: return static_cast<const double*>(data_)[offset];
    case DataType::Int32: return static_cast<const int32_t*>(data_)[offset];
  }
  return 0;
}

void MLMultiArray::writeAt(int64_t offset, double value) {
  switch (type_) {
    case DataType::Float16: static_cast<uint16_t*>(data_)[offset] = floatToHalf(static_cast<float>(value)); break;
    case DataType::Float32: static_cast<float*>(data_)[offset] = static_cast<float>(value); break;
    case DataType::Float64: static_cast<double*>(data_)[offset] = value; break;
    case DataType::Int32: {
      double v = value;
      if (!(v == v)) v = 0;
      v = std::min(std::max(v, -2147483648.0), 2147483647.0);
      static_cast<int32_t*>(data_)[offset] = static_cast<int32_t>(v);
      break;
    }
  }
}

double MLMultiArray::value(int64_t linearIndex) const { return readAt(storageOffset(linearIndex)); }
double MLMultiArray::value(const Shape& index) const { return readAt(storageOffset(index)); }
void MLMultiArray::setValue(int64_t linearIndex, double value) { writeAt(storageOffset(linearIndex), value); }
void MLMultiArray::setValue(const Shape& index, double value) { writeAt(storageOffset(index), value); }

std::vector<float> MLMultiArray::toFloatVector() const {
  // Large vectors from the buffers earlier values left: already paged in.
  std::vector<float> out = rt::takeFloatBuffer(static_cast<size_t>(count_));
  out.resize(static_cast<size_t>(count_));
  if (count_ == 0) return out;
  if (isContiguous() && type_ == DataType::Float32) {
    std::memcpy(out.data(), data_, out.size() * 4);
    return out;
  }
  if (isContiguous() && type_ == DataType::Float16) {
    convertHalfToFloat(static_cast<const uint16_t*>(data_), out.data(), out.size());
    return out;
  }
  // Walk rows: the innermost dimension is read with its own stride.
  const size_t rank = shape_.size();
  const int64_t inner = rank ? shape_[rank - 1] : 1;
  const int64_t innerStride = rank ? strides_[rank - 1] : 1;
  const int64_t rows = count_ / inner;
  for (int64_t r = 0; r < rows; ++r) {
    int64_t base = 0, rem = r;
    for (size_t i = rank - (rank ? 1 : 0); i-- > 0;) {
      base += (rem % shape_[i]) * strides_[i];
      rem /= shape_[i];
    }
    float* dst = out.data() + r * inner;
    for (int64_t k = 0; k < inner; ++k) dst[k] = static_cast<float>(readAt(base + k * innerStride));
  }
  return out;
}

void MLMultiArray::fillFrom(const float* values, int64_t count) {
  if (count != count_) fail("Element count does not match the array");
  if (count_ == 0) return;
  if (isContiguous() && type_ == DataType::Float32) {
    std::memcpy(data_, values, static_cast<size_t>(count) * 4);
    return;
  }
  if (isContiguous() && type_ == DataType::Float16) {
    convertFloatToHalf(values, static_cast<uint16_t*>(data_), static_cast<size_t>(count));
    return;
  }
  const size_t rank = shape_.size();
  const int64_t inner = rank ? shape_[rank - 1] : 1;
  const int64_t innerStride = rank ? strides_[rank - 1] : 1;
  const int64_t rows = count_ / inner;
  for (int64_t r = 0; r < rows; ++r) {
    int64_t base = 0, rem = r;
    for (size_t i = rank - (rank ? 1 : 0); i-- > 0;) {
      base += (rem % shape_[i]) * strides_[i];
      rem /= shape_[i];
    }
    const float* src = values + r * inner;
    for (int64_t k = 0; k < inner; ++k) writeAt(base + k * innerStride, src[k]);
  }
}

}  // namespace coreml
