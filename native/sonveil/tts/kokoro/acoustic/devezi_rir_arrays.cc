#include "sonveil/tts/kokoro/acoustic/devezi_rir_arrays.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace sonveil {

namespace {

using coreml::DataType;
using coreml::MLMultiArray;
using Shape = MLMultiArray::Shape;
using Array = coreml::MLMultiArrayPtr;
using Allocate = std::function<Array(const Shape&, DataType)>;

std::int64_t elementCount(const Shape& shape) {
  std::int64_t n = 1;
  for (std::int64_t d : shape) n *= d;
  return n;
}

// A count that disagrees with the shape is a bug of the caller, never of the input.
void requireCount(std::int64_t count, const Shape& shape) {
  if (count != elementCount(shape)) {
    std::fprintf(stderr, "Kokoro array: %lld values for a shape of %lld elements\n", static_cast<long long>(count),
                 static_cast<long long>(elementCount(shape)));
    std::abort();
  }
}

Array legacyAllocate(const Shape& shape, DataType type) { return DeveziRirArrays::makeArray(shape, type); }
Array runtimeAllocate(const Shape& shape, DataType type) { return MLMultiArray::make(shape, type); }

bool contiguous(const MLMultiArray& array) { return DeveziRirArrays::isContiguous(array.shape(), array.strides()); }

Array fromFloats(const Allocate& allocate, const Shape& shape, DataType type, std::span<const float> values) {
  requireCount(static_cast<std::int64_t>(values.size()), shape);
  Array array = allocate(shape, type);
  if (values.empty()) return array;
  if (type == DataType::Float16) {
    coreml::convertFloatToHalf(values.data(), array->data<std::uint16_t>(), values.size());
  } else {
    std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(float));
  }
  return array;
}

Array fromInts(const Allocate& allocate, const Shape& shape, std::span<const std::int32_t> values) {
  requireCount(static_cast<std::int64_t>(values.size()), shape);
  Array array = allocate(shape, DataType::Int32);
  if (!values.empty()) std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(std::int32_t));
  return array;
}

// Same-type memory copy, float16/float32 conversion, else element by element.
void copyContiguous(const MLMultiArray& source, MLMultiArray& target) {
  const std::size_t n = static_cast<std::size_t>(source.count());
  if (n == 0) return;
  if (source.dataType() == target.dataType()) {
    std::memcpy(target.dataPointer(), source.dataPointer(), n * coreml::elementSize(source.dataType()));
  } else if (source.dataType() == DataType::Float32 && target.dataType() == DataType::Float16) {
    coreml::convertFloatToHalf(source.data<float>(), target.data<std::uint16_t>(), n);
  } else if (source.dataType() == DataType::Float16 && target.dataType() == DataType::Float32) {
    coreml::convertHalfToFloat(source.data<std::uint16_t>(), target.data<float>(), n);
  } else {
    for (std::int64_t i = 0; i < source.count(); ++i) target.setValue(i, source.value(i));
  }
}


}  // namespace

// MARK: legacy

Array DeveziRirArrays::makeArray(const Shape& shape, DataType type) {
  const std::size_t element = coreml::elementSize(type);
  const std::size_t bytes = element * static_cast<std::size_t>(elementCount(shape)) + slackBytes;
  const std::size_t rounded = (bytes + 63) / 64 * 64;
  void* block = std::aligned_alloc(64, rounded);
  if (!block) throw std::bad_alloc();
  std::memset(block, 0, rounded);
  return MLMultiArray::wrap(block, shape, type, MLMultiArray::contiguousStrides(shape),
                            static_cast<std::int64_t>(rounded / element), [](void* p) { std::free(p); });
}

Array DeveziRirArrays::int32Array(const Shape& shape, std::span<const std::int32_t> values) {
  return fromInts(legacyAllocate, shape, values);
}

Array DeveziRirArrays::float32Array(const Shape& shape, std::span<const float> values) {
  return fromFloats(legacyAllocate, shape, DataType::Float32, values);
}

Array DeveziRirArrays::float16Array(const Shape& shape, std::span<const float> values) {
  return fromFloats(legacyAllocate, shape, DataType::Float16, values);
}

namespace {
Array legacyCopy(const Shape& shape, DataType type, const MLMultiArray& source) {
  requireCount(source.count(), shape);
  Array target = DeveziRirArrays::makeArray(shape, type);
  if (contiguous(source) && contiguous(*target)) {
    copyContiguous(source, *target);
  } else {
    for (std::int64_t i = 0; i < source.count(); ++i) target->setValue(i, static_cast<float>(source.value(i)));
  }
  return target;
}
}  // namespace

Array DeveziRirArrays::float32Array(const Shape& shape, const MLMultiArray& source) {
  return legacyCopy(shape, DataType::Float32, source);
}

Array DeveziRirArrays::float16Array(const Shape& shape, const MLMultiArray& source) {
  return legacyCopy(shape, DataType::Float16, source);
}

std::vector<float> DeveziRirArrays::readFloats(const MLMultiArray& array) { return array.toFloatVector(); }

bool DeveziRirArrays::isContiguous(const Shape& shape, const Shape& strides) {
  if (shape.size() != strides.size()) return false;
  std::int64_t expected = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    if (shape[i] >= 2 && strides[i] != expected) return false;
    expected *= std::max<std::int64_t>(shape[i], 1);
  }
  return true;
}

// MARK: v3

Array DeveziRirV3Arrays::int32Array(const Shape& shape, std::span<const std::int32_t> values) {
  return fromInts(runtimeAllocate, shape, values);
}

Array DeveziRirV3Arrays::float32Array(const Shape& shape, std::span<const float> values) {
  return fromFloats(runtimeAllocate, shape, DataType::Float32, values);
}

Array DeveziRirV3Arrays::float16Array(const Shape& shape, std::span<const float> values) {
  return fromFloats(runtimeAllocate, shape, DataType::Float16, values);
}

namespace {
Array v3Copy(const Shape& shape, DataType type, const MLMultiArray& source) {
  if (!contiguous(source)) return fromFloats(runtimeAllocate, shape, type, source.toFloatVector());
  requireCount(source.count(), shape);
  Array target = MLMultiArray::make(shape, type);
  copyContiguous(source, *target);
  return target;
}
}  // namespace

Array DeveziRirV3Arrays::float32Array(const Shape& shape, const MLMultiArray& source) {
  return v3Copy(shape, DataType::Float32, source);
}

Array DeveziRirV3Arrays::float16Array(const Shape& shape, const MLMultiArray& source) {
  return v3Copy(shape, DataType::Float16, source);
}

std::vector<float> DeveziRirV3Arrays::readFloats(const MLMultiArray& array) { return array.toFloatVector(); }

}  // namespace sonveil
