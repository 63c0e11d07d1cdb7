#include "platform/coreml/op_context.h"

#include <cmath>
#include <mutex>

namespace coreml::rt {

ScratchPool::Lease ScratchPool::take(ScratchPool* pool, size_t floats) {
  std::vector<float> buffer;
  if (pool) {
    std::lock_guard<std::mutex> lock(pool->mutex_);
    // The smallest free buffer that fits, else the largest (grown below).
    size_t pick = pool->free_.size();
    for (size_t k = 0; k < pool->free_.size(); ++k) {
      const size_t cap = pool->free_[k].size();
      if (pick == pool->free_.size()) {
        pick = k;
        continue;
      }
      const size_t best = pool->free_[pick].size();
      if (cap >= floats ? (best < floats || cap < best) : (best < floats && cap > best)) pick = k;
    }
    if (pick < pool->free_.size()) {
      buffer = std::move(pool->free_[pick]);
      pool->free_.erase(pool->free_.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  }
  if (buffer.size() < floats) {
    buffer.clear();
    buffer.shrink_to_fit();
    buffer.resize(floats);
  }
  return Lease(pool, std::move(buffer));
}

void ScratchPool::giveBack(std::vector<float> buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(std::move(buffer));
}

ScalarType OpContext::outType(size_t k) const {
  if (st_.outputs.empty()) return ScalarType::Fp32;
  if (k >= st_.outputs.size()) k = 0;
  return st_.outputs[k].first.dtype;
}

const ResolvedArg* OpContext::find(std::string_view key) const {
  for (const auto& a : args_)
    if (a.key == key) return &a;
  return nullptr;
}

void OpContext::fail(const std::string& message) const {
  throw MLModelError(MLModelError::Code::execution, st_.op + " '" + opName() + "': " + message);
}

TensorPtr OpContext::in(std::string_view key) const {
  TensorPtr t = opt(key);
  if (!t) fail("missing input '" + std::string(key) + "'");
  return t;
}

TensorPtr OpContext::opt(std::string_view key) const {
  const ResolvedArg* a = find(key);
  if (!a) return nullptr;
  if (a->isTuple || a->values.size() != 1) fail("input '" + std::string(key) + "' must be a single value");
  if (!a->values[0]->isArray()) fail("input '" + std::string(key) + "' must be a tensor, not a list");
  return a->values[0];
}

std::vector<TensorPtr> OpContext::tuple(std::string_view key) const {
  const ResolvedArg* a = find(key);
  if (!a) fail("missing input '" + std::string(key) + "'");
  for (const auto& v : a->values)
    if (!v->isArray()) fail("input '" + std::string(key) + "' must hold tensors, not lists");
  return a->values;
}

TensorPtr OpContext::list(std::string_view key) const {
  const ResolvedArg* a = find(key);
  if (!a) fail("missing input '" + std::string(key) + "'");
  if (a->isTuple || a->values.size() != 1 || a->values[0]->kind != Tensor::Kind::List)
    fail("input '" + std::string(key) + "' must be a list");
  return a->values[0];
}

Tensor OpContext::take(std::string_view key) {
  const ResolvedArg* a = find(key);
  if (!a) fail("missing input '" + std::string(key) + "'");
  if (a->isTuple || a->values.size() != 1 || !a->values[0]->isArray()) fail("input '" + std::string(key) + "' must be a single tensor");
  TensorPtr& value = const_cast<ResolvedArg*>(a)->values[0];
  Tensor out;
  if (value.use_count() == 1) out = std::move(const_cast<Tensor&>(*value));
  else out = *value;
  value = std::make_shared<const Tensor>();
  return out;
}

bool OpContext::isConstant(std::string_view key) const {
  const ResolvedArg* a = find(key);
  return a && a->constant;
}

bool OpContext::ownsStorage(std::string_view key) const {
  const ResolvedArg* a = find(key);
  return a && !a->isTuple && a->values.size() == 1 && a->values[0].use_count() == 1 && !a->values[0]->f.borrowed();
}

std::vector<Tensor> OpContext::forward(std::vector<TensorPtr> values) {
  forwarded_ = std::move(values);
  return std::vector<Tensor>(forwarded_.size());
}

OpContext OpContext::withInput(std::string_view key, TensorPtr value) const {
  std::vector<ResolvedArg> args;
  for (const auto& a : args_)
    if (a.key != key) args.push_back(a);
  ResolvedArg r;
  r.key = key;
  r.values.push_back(std::move(value));
  args.push_back(std::move(r));
  return OpContext(st_, std::move(args), run_);
}

std::string OpContext::boundName(std::string_view key) const {
  const ResolvedArg* a = find(key);
  if (!a || a->isTuple || a->values.size() != 1) fail("input '" + std::string(key) + "' must name a variable");
  return a->name ? *a->name : std::string();
}

int64_t OpContext::intArg(std::string_view key, int64_t fallback) const {
  TensorPtr t = opt(key);
  if (!t) return fallback;
  if (t->isString() || t->size() != 1) fail("input '" + std::string(key) + "' must be a scalar");
  return t->intAt(0);
}

int64_t OpContext::intArg(std::string_view key) const {
  if (!has(key)) fail("missing input '" + std::string(key) + "'");
  return intArg(key, 0);
}

double OpContext::floatArg(std::string_view key, double fallback) const {
  TensorPtr t = opt(key);
  if (!t) return fallback;
  if (t->isString() || t->size() != 1) fail("input '" + std::string(key) + "' must be a scalar");
  return t->floatAt(0);
}

bool OpContext::boolArg(std::string_view key, bool fallback) const {
  TensorPtr t = opt(key);
  if (!t) return fallback;
  if (t->isString() || t->size() != 1) fail("input '" + std::string(key) + "' must be a scalar");
  return t->floatAt(0) != 0.0f;
}

std::string OpContext::stringArg(std::string_view key, const std::string& fallback) const {
  TensorPtr t = opt(key);
  if (!t) return fallback;
  if (!t->isString()) fail("input '" + std::string(key) + "' must be a string");
  return t->s;
}

std::vector<int64_t> OpContext::intsArg(std::string_view key, std::vector<int64_t> fallback) const {
  const ResolvedArg* a = find(key);
  if (!a) return fallback;
  std::vector<int64_t> out;
  for (const auto& t : a->values) {
    if (!t->isArray() || t->isString()) fail("input '" + std::string(key) + "' must be numeric");
    for (int64_t k = 0; k < t->size(); ++k) out.push_back(t->intAt(k));
  }
  return out;
}

std::vector<int64_t> OpContext::intsArg(std::string_view key) const {
  if (!has(key)) fail("missing input '" + std::string(key) + "'");
  return intsArg(key, {});
}

std::vector<float> OpContext::floatsArg(std::string_view key) const {
  TensorPtr t = in(key);
  if (t->isString()) fail("input '" + std::string(key) + "' must be numeric");
  if (t->isFloat()) return std::vector<float>(t->f.begin(), t->f.begin() + t->size());
  return std::vector<float>(t->i.begin(), t->i.begin() + t->size());
}

OpFn findOp(const std::string& type) {
  static const std::map<std::string, OpFn> table = [] {
    std::map<std::string, OpFn> t;
    registerElementwiseOps(t);
    registerLinearOps(t);
    registerConvOps(t);
    registerNormOps(t);
    registerShapeOps(t);
    registerRecurrentOps(t);
    registerConstexprOps(t);
    registerMiscOps(t);
    registerImageOps(t);
    registerLayoutOps(t);
    registerListOps(t);
    registerRandomOps(t);
    return t;
  }();
  auto it = table.find(type);
  return it == table.end() ? nullptr : it->second;
}

PrepareFn findPrepare(const std::string& type) {
  static const std::map<std::string, PrepareFn> table = [] {
    std::map<std::string, PrepareFn> t;
    registerConvPreparations(t);
    registerRecurrentPreparations(t);
    return t;
  }();
  auto it = table.find(type);
  return it == table.end() ? nullptr : it->second;
}

int64_t normalizeAxis(int64_t axis, int64_t rank, const OpContext& ctx) {
  int64_t a = axis < 0 ? axis + rank : axis;
  if (a < 0 || a >= std::max<int64_t>(rank, 1)) ctx.fail("axis " + std::to_string(axis) + " out of range");
  return a;
}

Shape broadcastShapes(const Shape& a, const Shape& b, const OpContext& ctx) {
  const size_t rank = std::max(a.size(), b.size());
  Shape out(rank);
  for (size_t k = 0; k < rank; ++k) {
    int64_t da = k < rank - a.size() ? 1 : a[k - (rank - a.size())];
    int64_t db = k < rank - b.size() ? 1 : b[k - (rank - b.size())];
    if (da != db && da != 1 && db != 1)
      ctx.fail("shapes " + shapeText(a) + " and " + shapeText(b) + " do not broadcast");
    out[k] = da == 1 ? db : da;
  }
  return out;
}

std::vector<int64_t> contiguousStrides(const Shape& shape) {
  std::vector<int64_t> s(shape.size());
  int64_t acc = 1;
  for (size_t k = shape.size(); k-- > 0;) {
    s[k] = acc;
    acc *= shape[k];
  }
  return s;
}

std::vector<int64_t> broadcastStrides(const Shape& shape, const Shape& out) {
  std::vector<int64_t> own = contiguousStrides(shape);
  std::vector<int64_t> s(out.size(), 0);
  const size_t off = out.size() - shape.size();
  for (size_t k = 0; k < shape.size(); ++k) s[off + k] = shape[k] == 1 ? 0 : own[k];
  return s;
}

void scatterInto(float& t, float u, const std::string& mode, const OpContext& ctx) {
  if (mode == "update") t = u;
  else if (mode == "add") t += u;
  else if (mode == "sub") t -= u;
  else if (mode == "mul") t *= u;
  else if (mode == "div") t /= u;
  else if (mode == "max") t = std::max(t, u);
  else if (mode == "min") t = std::min(t, u);
  else ctx.fail("unknown mode '" + mode + "'");
}

ScalarType floatResultType(const OpContext& ctx, const Tensor& x) {
  ScalarType t = ctx.outType(0);
  if (mil::isFloatType(t)) return t;
  return x.isFloat() ? x.dtype : ScalarType::Fp32;
}

}  // namespace coreml::rt
