#pragma once

// What an op kernel sees (internal to the runtime).

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/tensor.h"

namespace coreml::rt {

// Access to the state buffers bound to a prediction.
class StateAccess {
 public:
  virtual ~StateAccess() = default;
  virtual TensorPtr read(const std::string& name) = 0;
  virtual void write(const std::string& name, const TensorPtr& value) = 0;
  // A state's current value that nothing holds but the state and the caller's `references`
  // pointers may be changed in place (a cache updated and written back, without a copy of the
  // whole cache): returns it writable, else null. Before changing elements the caller hands
  // their indices to saveForUndo, so a prediction that fails, or that never writes the state
  // back, leaves the state as it was.
  virtual Tensor* borrowForUpdate(const TensorPtr& value, long references) {
    (void)value;
    (void)references;
    return nullptr;
  }
  virtual void saveForUndo(const Tensor& value, const std::vector<int64_t>& indices) {
    (void)value;
    (void)indices;
  }
};

// Float buffers that kernels borrow for scratch work (im2col columns and the like), kept by a
// loaded model across predictions: large scratch memory is faulted in once, not per call.
class ScratchPool {
 public:
  // A buffer of at least the asked size (contents undefined), returned to the pool on
  // destruction. Without a pool (constant folding at load) the buffer is the lease's own.
  class Lease {
   public:
    Lease(ScratchPool* pool, std::vector<float> buffer) : pool_(pool), buffer_(std::move(buffer)) {}
    Lease(Lease&& other) noexcept : pool_(other.pool_), buffer_(std::move(other.buffer_)) { other.pool_ = nullptr; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (pool_) pool_->giveBack(std::move(buffer_));
    }
    float* data() { return buffer_.data(); }

   private:
    ScratchPool* pool_;
    std::vector<float> buffer_;
  };

  static Lease take(ScratchPool* pool, size_t floats);

 private:
  void giveBack(std::vector<float> buffer);
  std::mutex mutex_;
  std::vector<std::vector<float>> free_;
};

// What one prediction shares with its kernels: states, cancellation and random draws.
struct RunContext {
  StateAccess* states = nullptr;
  const platform::CancellationToken* cancellation = nullptr;
  // Base seed of random ops without a seed of their own (from the configuration, or fresh).
  uint64_t randomSeed = 0;
  // Executions of each random statement so far in this prediction (draws differ per execution).
  std::map<const mil::Statement*, uint64_t> randomCounts;
  // The loaded model's scratch buffers (null: kernels use buffers of their own).
  ScratchPool* scratch = nullptr;

  void checkCancelled() const {
    if (cancellation) cancellation->checkCancelled();
  }
};

// What an op works out once from inputs that are constants of the model (a weight packed for
// the product kernel, a convolution found to be a Fourier transform) and reuses on every later
// call: made by the first call that asks, then shared read-only by every prediction.
class OpMemo {
 public:
  template <typename T, typename Make>
  std::shared_ptr<const T> get(Make make) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!made_) {
      value_ = make();
      made_ = true;
    }
    return std::static_pointer_cast<const T>(value_);
  }

 private:
  std::mutex mutex_;
  bool made_ = false;
  std::shared_ptr<const void> value_;
};

// One input of an op for one call. The key and the bound name are the prepared program's own
// (or, for withInput, a literal), so resolving an op's inputs copies no text.
struct ResolvedArg {
  std::string_view key;
  bool isTuple = false;
  bool constant = false;  // every value is a constant of the model
  std::vector<TensorPtr> values;
  const std::string* name = nullptr;  // the identifier a single value is bound to (null: a literal)
};

class OpContext {
 public:
  OpContext(const mil::Statement& st, std::vector<ResolvedArg> args, RunContext* run, OpMemo* memo = nullptr)
      : st_(st), args_(std::move(args)), run_(run), memo_(memo) {}

  const std::string& opType() const { return st_.op; }
  std::string opName() const { return st_.name(); }
  size_t outputCount() const { return st_.outputs.size(); }
  // Declared element type of output k (the first output's when k is out of range).
  ScalarType outType(size_t k = 0) const;

  bool has(std::string_view key) const { return find(key) != nullptr; }
  // Array inputs; a list or dictionary bound here is an error.
  TensorPtr in(std::string_view key) const;   // required
  TensorPtr opt(std::string_view key) const;  // null when absent
  std::vector<TensorPtr> tuple(std::string_view key) const;
  // A list input (list ops only).
  TensorPtr list(std::string_view key) const;
  std::string boundName(std::string_view key) const;

  int64_t intArg(std::string_view key, int64_t fallback) const;
  int64_t intArg(std::string_view key) const;
  double floatArg(std::string_view key, double fallback) const;
  bool boolArg(std::string_view key, bool fallback) const;
  std::string stringArg(std::string_view key, const std::string& fallback) const;
  std::vector<int64_t> intsArg(std::string_view key, std::vector<int64_t> fallback) const;
  std::vector<int64_t> intsArg(std::string_view key) const;
  std::vector<float> floatsArg(std::string_view key) const;

  // Input `key` as a tensor of the kernel's own: moved out when this op holds the only
  // reference (the value dies with this op), else copied. Later reads of `key` see nothing:
  // take it after the kernel's last look at the input (and drop its own pointers to it first).
  Tensor take(std::string_view key);
  // Whether take(key) would hand over the input's own storage: this op holds the only reference
  // and it is not a caller's array read in place (take would copy then).
  bool ownsStorage(std::string_view key) const;
  // Results that are existing values as they are (identity, state reads): returned in place of
  // the kernel's results, without a copy.
  std::vector<Tensor> forward(std::vector<TensorPtr> values);
  const std::vector<TensorPtr>& forwarded() const { return forwarded_; }

  // The same op with input `key` bound to `value` (kernels built on other kernels); `key` must
  // outlive the context (a literal).
  OpContext withInput(std::string_view key, TensorPtr value) const;

  // Whether input `key` is a constant of the model (the same value at every call).
  bool isConstant(std::string_view key) const;
  // Whether input `key` is a constant or absent: what an op prepared at load may read.
  bool known(std::string_view key) const { return !has(key) || isConstant(key); }
  // What make() works out from this op's constant inputs, made once for the statement and kept
  // (made afresh each time where the op has no memo: an op run on another op's inputs).
  template <typename T, typename Make>
  std::shared_ptr<const T> remember(Make make) const {
    if (!memo_) return std::shared_ptr<const T>(make());
    return memo_->get<T>(make);
  }

  StateAccess* states() const { return run_ ? run_->states : nullptr; }
  // A scratch buffer of at least `floats` values, contents undefined.
  ScratchPool::Lease scratch(size_t floats) const { return ScratchPool::take(run_ ? run_->scratch : nullptr, floats); }
  // Null while constants are folded at load.
  RunContext* run() const { return run_; }
  const mil::Statement& statement() const { return st_; }
  [[noreturn]] void fail(const std::string& message) const;

 private:
  const ResolvedArg* find(std::string_view key) const;

  const mil::Statement& st_;
  std::vector<ResolvedArg> args_;
  RunContext* run_;
  OpMemo* memo_;
  std::vector<TensorPtr> forwarded_;
};

// Op results as a vector without copying them (a braced list would copy every tensor).
template <typename... T>
std::vector<Tensor> results(T&&... values) {
  std::vector<Tensor> out;
  out.reserve(sizeof...(T));
  (out.emplace_back(std::forward<T>(values)), ...);
  return out;
}

using OpFn = std::vector<Tensor> (*)(OpContext&);

// The kernel for an op type, or null when the runtime does not implement it.
OpFn findOp(const std::string& type);

// Makes at load, into the statement's memo, what the op's kernel would make on its first call
// from constant inputs (a weight packed, a Fourier basis found), and returns the inputs that
// every call then reads only through it: their elements need not be kept. Runs with only the
// constant inputs bound (the others present without a value): it reads known() inputs only.
using PrepareFn = std::vector<std::string_view> (*)(OpContext&);
// The preparation for an op type, or null when its kernel reads every input as it is.
PrepareFn findPrepare(const std::string& type);

void registerElementwiseOps(std::map<std::string, OpFn>& table);
void registerLinearOps(std::map<std::string, OpFn>& table);
void registerConvOps(std::map<std::string, OpFn>& table);
void registerNormOps(std::map<std::string, OpFn>& table);
void registerShapeOps(std::map<std::string, OpFn>& table);
void registerRecurrentOps(std::map<std::string, OpFn>& table);
void registerConstexprOps(std::map<std::string, OpFn>& table);
void registerMiscOps(std::map<std::string, OpFn>& table);
void registerImageOps(std::map<std::string, OpFn>& table);
void registerLayoutOps(std::map<std::string, OpFn>& table);
void registerListOps(std::map<std::string, OpFn>& table);
void registerRandomOps(std::map<std::string, OpFn>& table);
void registerConvPreparations(std::map<std::string, PrepareFn>& table);
void registerRecurrentPreparations(std::map<std::string, PrepareFn>& table);

// Shared helpers for kernels.
// dst element j = src element k (same storage kind).
inline void copyElem(const Tensor& src, int64_t k, Tensor& dst, int64_t j) {
  if (src.isFloat()) dst.f[j] = src.f[k];
  else dst.i[j] = src.i[k];
}
int64_t normalizeAxis(int64_t axis, int64_t rank, const OpContext& ctx);
Shape broadcastShapes(const Shape& a, const Shape& b, const OpContext& ctx);
// Strides of `shape` right-aligned into `out` rank, with 0 for broadcast dims.
std::vector<int64_t> broadcastStrides(const Shape& shape, const Shape& out);
std::vector<int64_t> contiguousStrides(const Shape& shape);
ScalarType floatResultType(const OpContext& ctx, const Tensor& x);
// Combines an update into a scatter target by `mode` (update, add, sub, mul, div, max, min).
void scatterInto(float& target, float update, const std::string& mode, const OpContext& ctx);

}  // namespace coreml::rt
