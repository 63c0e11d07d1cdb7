#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/coreml/data_type.h"

namespace coreml {

namespace rt {
struct Tensor;
}

// A multi-dimensional array of numbers with explicit strides (in elements).
// Storage is either owned (64-byte aligned), external with a release action, or a view that
// keeps its source alive. Element access by logical index goes through the strides.
// Arrays are shared through std::shared_ptr; they are not guarded against concurrent writes.
class MLMultiArray {
 public:
  using Shape = std::vector<int64_t>;

  // Owned, zero-filled, densely packed (row-major) storage.
  static std::shared_ptr<MLMultiArray> make(const Shape& shape, DataType type);
  // Owned, zero-filled storage with the given strides (e.g. padded rows).
  static std::shared_ptr<MLMultiArray> make(const Shape& shape, DataType type, const Shape& strides);
  // Wraps external storage; `release` runs when the array is destroyed. Refuses negative dims
  // or strides and a stride list whose length differs from the shape's.
  static std::shared_ptr<MLMultiArray> wrap(void* data, const Shape& shape, DataType type,
                                            const Shape& strides,
                                            std::function<void(void*)> release = nullptr);
  // Same, for storage of `capacity` elements that may exceed the strides' span (e.g. the
  // padding after the last row of aligned storage); views may then reach into it.
  static std::shared_ptr<MLMultiArray> wrap(void* data, const Shape& shape, DataType type,
                                            const Shape& strides, int64_t capacity,
                                            std::function<void(void*)> release);
  // A view starting `elementOffset` elements into `source`'s storage; keeps `source` alive.
  // Fails when any element of the view lies outside the source's storage.
  static std::shared_ptr<MLMultiArray> view(const std::shared_ptr<MLMultiArray>& source,
                                            int64_t elementOffset, const Shape& shape,
                                            const Shape& strides);

  // Dense float32 storage of a prediction's result, kept alive by the array. Given back to a
  // prediction as an input, the result is read where it lies, without a copy.
  static std::shared_ptr<MLMultiArray> adoptResult(std::shared_ptr<const rt::Tensor> result, float* data,
                                                   const Shape& shape);
  const std::shared_ptr<const rt::Tensor>& adoptedResult() const { return result_; }

  // Row-major strides for a shape.
  static Shape contiguousStrides(const Shape& shape);

  ~MLMultiArray();
  MLMultiArray(const MLMultiArray&) = delete;
  MLMultiArray& operator=(const MLMultiArray&) = delete;

  DataType dataType() const { return type_; }
  const Shape& shape() const { return shape_; }
  const Shape& strides() const { return strides_; }
  // Number of logical elements (product of the shape).
  int64_t count() const { return count_; }
  // Elements the storage spans: 1 + sum((shape[i]-1)*strides[i]); 0 when empty.
  int64_t storageElementCount() const { return span_; }
  // Elements reachable from dataPointer(): the strides' span, or the capacity given to wrap().
  int64_t storageCapacity() const { return capacity_; }
  bool isContiguous() const;

  void* dataPointer() { return data_; }
  const void* dataPointer() const { return data_; }
  template <typename T>
  T* data() { return static_cast<T*>(data_); }
  template <typename T>
  const T* data() const { return static_cast<const T*>(data_); }

  // Storage offset (in elements) of a logical linear (row-major) index / multi-index.
  int64_t storageOffset(int64_t linearIndex) const;
  int64_t storageOffset(const Shape& index) const;

  // Element access, converted to and from double. Out-of-range indices throw.
  double operator[](int64_t linearIndex) const { return value(linearIndex); }
  double value(int64_t linearIndex) const;
  double value(const Shape& index) const;
  void setValue(int64_t linearIndex, double value);
  void setValue(const Shape& index, double value);

  // Whole-array conversions in logical order.
  std::vector<float> toFloatVector() const;
  void fillFrom(const float* values, int64_t count);  // count must equal count()

 private:
  MLMultiArray() = default;
  void init(const Shape& shape, DataType type, const Shape& strides);
  double readAt(int64_t offset) const;
  void writeAt(int64_t offset, double value);

  DataType type_ = DataType::Float32;
  Shape shape_;
  Shape strides_;
  int64_t count_ = 0;
  int64_t span_ = 0;
  int64_t capacity_ = 0;
  void* data_ = nullptr;
  std::function<void(void*)> release_;
  std::shared_ptr<MLMultiArray> source_;  // for views
  std::shared_ptr<const rt::Tensor> result_;  // for adopted results
};

using MLMultiArrayPtr = std::shared_ptr<MLMultiArray>;

}  // namespace coreml
