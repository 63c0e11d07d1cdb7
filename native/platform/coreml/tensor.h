#pragma once

// Runtime values flowing between ops (internal to the runtime).
// Floating types are held as float (fp16 values rounded to binary16 precision), every integer
// type and bool as int32, strings as text. Lists (make_list and friends) and dictionaries
// (classify) travel as values of another kind; kernels only ever see arrays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/float_buffer.h"
#include "platform/coreml/mil_program.h"
#include "platform/coreml/ml_model_error.h"

namespace coreml::rt {

using mil::ScalarType;
using Shape = std::vector<int64_t>;

struct Tensor;
using TensorPtr = std::shared_ptr<const Tensor>;

struct Tensor {
  enum class Kind { Array, List, Dict };

  Tensor() = default;
  // Large element buffers come from and go back to a pool of buffers of tensors that died.
  Tensor(const Tensor& other);
  Tensor(Tensor&& other) noexcept = default;
  Tensor& operator=(const Tensor& other);
  Tensor& operator=(Tensor&& other) noexcept;
  ~Tensor();

  ScalarType dtype = ScalarType::Fp32;
  Shape shape;
  FloatBuffer f;
  std::vector<int32_t> i;
  std::string s;

  Kind kind = Kind::Array;
  // List: elements (null = never written), element type and shape (-1 = open), growth.
  // Dict: values, one per key.
  std::vector<TensorPtr> items;
  std::vector<std::string> keys;
  ScalarType elemType = ScalarType::Fp32;
  Shape elemShape;
  bool dynamicLength = true;

  bool isArray() const { return kind == Kind::Array; }

  bool isFloat() const { return mil::isFloatType(dtype); }
  bool isString() const { return dtype == ScalarType::String; }
  int64_t rank() const { return static_cast<int64_t>(shape.size()); }
  int64_t size() const;
  float floatAt(int64_t k) const { return isFloat() ? f[k] : static_cast<float>(i[k]); }
  int64_t intAt(int64_t k) const;

  static Tensor floats(ScalarType dtype, Shape shape, float value = 0.0f);  // every element `value`
  // Elements undefined (a kept buffer's old values): only for results written whole.
  static Tensor floatsUnset(ScalarType dtype, Shape shape);
  // The floats at `data`, read where they lie while `owner` lives (a weight file read once).
  static Tensor floatsBorrowed(ScalarType dtype, Shape shape, const float* data, std::shared_ptr<const void> owner);
  static Tensor ints(ScalarType dtype, Shape shape, int32_t value = 0);
  static Tensor like(ScalarType dtype, Shape shape);
  static Tensor scalarFloat(float v, ScalarType dtype = ScalarType::Fp32);
  static Tensor scalarInt(int64_t v, ScalarType dtype = ScalarType::Int32);
  static Tensor string(std::string v);
};

int64_t shapeSize(const Shape& shape);  // throws on negative or overflowing shapes

// Element buffers of dead tensors from 4 KiB on are kept (up to a bound) for the next tensors
// of about their size: a fresh buffer costs an allocation, a zero-filling pass and, for large
// ones, a fault per page (glibc hands such blocks back to the kernel on every free). The kept
// buffers are released when a model is unloaded; those a load gave back, when it ends.
void releaseKeptBuffers();
// Bytes held by kept buffers (for tests).
int64_t keptBufferBytes();
// An empty buffer able to hold n floats, from the kept buffers when one fits; and handing a
// buffer over to be kept (small ones are simply freed).
std::vector<float> takeFloatBuffer(size_t n);
void keepFloatBuffer(std::vector<float>& buffer) noexcept;
// Asks for huge pages on the page-aligned interior of a large block not yet written.
void adviseHugePages(void* data, size_t bytes);

// Tensors hold 4 bytes an element. One tensor may take at most the machine's physical memory;
// while a model loads (its literals, weights and the ops folded at load), at most an eighth of
// it and never more than 2 GiB, so a few bytes of model text cannot ask for gigabytes.
int64_t tensorByteLimit();
int64_t loadTensorByteLimit();
// Lowers the load-time bound for this process (fuzzing harnesses keep loads small); 0 restores
// the default.
void setLoadTensorByteLimit(int64_t bytes);
// Holds tensors made on this thread to loadTensorByteLimit() while alive, and marks the model
// load it spans: buffers given back meanwhile are kept only until the outermost scope ends.
class LoadLimitScope {
 public:
  LoadLimitScope();
  ~LoadLimitScope();
  LoadLimitScope(const LoadLimitScope&) = delete;
  LoadLimitScope& operator=(const LoadLimitScope&) = delete;

 private:
  bool outer_;
};
std::string shapeText(const Shape& shape);
// Rounds values to the precision of `dtype` and clamps integer types to their range.
void conformTo(Tensor& t, ScalarType dtype);

[[noreturn]] void execFail(const std::string& message);

}  // namespace coreml::rt
