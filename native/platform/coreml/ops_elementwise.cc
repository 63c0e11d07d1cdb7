// Elementwise unary/binary ops, activations, comparisons, select, clip, cast, softmax.

#include <algorithm>
#include <cmath>

#include "platform/coreml/compute.h"
#include "platform/coreml/exp_floats.h"
#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// Elements per piece when an elementwise op is spread over threads.
constexpr int64_t kElementGrain = 1 << 15;

// Calls fn(outIndex, aIndex, bIndex) over a broadcast of a and b; `fn` writes only element
// outIndex, so the plain cases run in pieces side by side.
template <typename Fn>
void forBroadcast(const Shape& out, const Shape& a, const Shape& b, Fn fn) {
  const int64_t n = shapeSize(out);
  if (n == 0) return;
  const int64_t na = shapeSize(a), nb = shapeSize(b);
  if ((a == out || na == 1) && (b == out || nb == 1)) {
    const bool sameA = a == out, sameB = b == out;
    parallelFor(n, kElementGrain, [&](int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) fn(k, sameA ? k : 0, sameB ? k : 0);
    });
    return;
  }
  const auto sa = broadcastStrides(a, out), sb = broadcastStrides(b, out);
  const size_t rank = out.size();
  std::vector<int64_t> idx(rank, 0);
  int64_t ia = 0, ib = 0;
  const int64_t inner = out[rank - 1];
  const int64_t ia_step = sa[rank - 1], ib_step = sb[rank - 1];
  for (int64_t k = 0; k < n; k += inner) {
    int64_t xa = ia, xb = ib;
    for (int64_t j = 0; j < inner; ++j, xa += ia_step, xb += ib_step) fn(k + j, xa, xb);
    for (size_t d = rank - 1; d-- > 0;) {
      ++idx[d];
      ia += sa[d];
      ib += sb[d];
      if (idx[d] < out[d]) break;
      ia -= sa[d] * out[d];
      ib -= sb[d] * out[d];
      idx[d] = 0;
    }
  }
}

enum class Bin { add, sub, mul, div, floorDiv, mod, pow, max, min };

inline float applyFloat(Bin op, float x, float y) {
  switch (op) {
    case Bin::add: return x + y;
    case Bin::sub: return x - y;
    case Bin::mul: return x * y;
    case Bin::div: return x / y;
    case Bin::floorDiv: return std::floor(x / y);
    case Bin::mod: return x - std::floor(x / y) * y;
    case Bin::pow: return std::pow(x, y);
    case Bin::max: return std::max(x, y);
    case Bin::min: return std::min(x, y);
  }
  return 0;
}

inline int32_t applyInt(Bin op, int64_t x, int64_t y) {
  switch (op) {
    case Bin::add: return static_cast<int32_t>(x + y);
    case Bin::sub: return static_cast<int32_t>(x - y);
    case Bin::mul: return static_cast<int32_t>(x * y);
    case Bin::div: return y == 0 ? 0 : static_cast<int32_t>(x / y);  // truncate toward zero
    case Bin::floorDiv: {
      if (y == 0) return 0;
      int64_t q = x / y;
      if ((x % y != 0) && ((x < 0) != (y < 0))) --q;
      return static_cast<int32_t>(q);
    }
    case Bin::mod: {
      if (y == 0) return 0;
      int64_t r = x % y;
      if (r != 0 && ((r < 0) != (y < 0))) r += y;
      return static_cast<int32_t>(r);
    }
    case Bin::pow: {
      if (y < 0) return x == 1 ? 1 : 0;
      int64_t r = 1;
      for (int64_t k = 0; k < y && k < 64; ++k) r = static_cast<int32_t>(r * x);
      return static_cast<int32_t>(r);
    }
    case Bin::max: return static_cast<int32_t>(std::max(x, y));
    case Bin::min: return static_cast<int32_t>(std::min(x, y));
  }
  return 0;
}

template <Bin op>
std::vector<Tensor> binary(OpContext& ctx) {
  TensorPtr a = ctx.in("x"), b = ctx.in("y");
  if (a->isString() || b->isString()) ctx.fail("string operands");
  Shape out = broadcastShapes(a->shape, b->shape, ctx);
  if (a->isFloat() || b->isFloat()) {
    ScalarType t = a->isFloat() ? a->dtype : b->dtype;
    if (mil::isFloatType(ctx.outType())) t = ctx.outType();
    if (a->isFloat() && b->isFloat() && a->shape == out && a.get() != b.get()) {
      a.reset();
      if (ctx.ownsStorage("x")) {
        // Each result element replaces the x element it is made from: x's storage is reused
        // when this op holds its only reference (a copy first would cost a pass more than a
        // fresh result).
        Tensor r = ctx.take("x");
        r.dtype = t;
        float* o = r.f.data();
        const float* y = b->f.data();
        forBroadcast(out, out, b->shape, [&](int64_t k, int64_t, int64_t j) { o[k] = applyFloat(op, o[k], y[j]); });
        return results(std::move(r));
      }
      a = ctx.in("x");
    }
    Tensor r = Tensor::floatsUnset(t, out);  // every element written below
    float* o = r.f.data();
    if (a->isFloat() && b->isFloat()) {
      const float* x = a->f.data();
      const float* y = b->f.data();
      forBroadcast(out, a->shape, b->shape, [&](int64_t k, int64_t i, int64_t j) { o[k] = applyFloat(op, x[i], y[j]); });
    } else {
      forBroadcast(out, a->shape, b->shape,
                   [&](int64_t k, int64_t i, int64_t j) { o[k] = applyFloat(op, a->floatAt(i), b->floatAt(j)); });
    }
    return results(std::move(r));
  }
  Tensor r = Tensor::ints(a->dtype == ScalarType::Bool ? ScalarType::Int32 : a->dtype, out);
  forBroadcast(out, a->shape, b->shape,
               [&](int64_t k, int64_t i, int64_t j) { r.i[k] = applyInt(op, a->i[i], b->i[j]); });
  return results(std::move(r));
}

enum class Cmp { eq, ne, lt, le, gt, ge, land, lor, lxor };

template <Cmp op>
std::vector<Tensor> compare(OpContext& ctx) {
  TensorPtr a = ctx.in("x"), b = ctx.in("y");
  if (a->isString() || b->isString()) ctx.fail("string operands");
  Shape out = broadcastShapes(a->shape, b->shape, ctx);
  Tensor r = Tensor::ints(ScalarType::Bool, out);
  const bool useFloat = a->isFloat() || b->isFloat();
  forBroadcast(out, a->shape, b->shape, [&](int64_t k, int64_t i, int64_t j) {
    bool v = false;
    if (useFloat) {
      float x = a->floatAt(i), y = b->floatAt(j);
      switch (op) {
        case Cmp::eq: v = x == y; break;
        case Cmp::ne: v = x != y; break;
        case Cmp::lt: v = x < y; break;
        case Cmp::le: v = x <= y; break;
        case Cmp::gt: v = x > y; break;
        case Cmp::ge: v = x >= y; break;
        case Cmp::land: v = x != 0 && y != 0; break;
        case Cmp::lor: v = x != 0 || y != 0; break;
        case Cmp::lxor: v = (x != 0) != (y != 0); break;
      }
    } else {
      int32_t x = a->i[i], y = b->i[j];
      switch (op) {
        case Cmp::eq: v = x == y; break;
        case Cmp::ne: v = x != y; break;
        case Cmp::lt: v = x < y; break;
        case Cmp::le: v = x <= y; break;
        case Cmp::gt: v = x > y; break;
        case Cmp::ge: v = x >= y; break;
        case Cmp::land: v = x != 0 && y != 0; break;
        case Cmp::lor: v = x != 0 || y != 0; break;
        case Cmp::lxor: v = (x != 0) != (y != 0); break;
      }
    }
    r.i[k] = v;
  });
  return results(std::move(r));
}

std::vector<Tensor> logicalNot(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  Tensor r = Tensor::ints(ScalarType::Bool, x->shape);
  for (int64_t k = 0; k < x->size(); ++k) r.i[k] = x->floatAt(k) == 0.0f;
  return results(std::move(r));
}

// Float unary op with an optional epsilon / alpha / beta taken from the context.
template <typename Fn>
std::vector<Tensor> unaryFloat(OpContext& ctx, Fn fn) {
  TensorPtr x = ctx.in("x");
  if (x->isString()) ctx.fail("string operand");
  Tensor r = Tensor::floatsUnset(floatResultType(ctx, *x), x->shape);  // every element written below
  const int64_t n = x->size();
  if (x->isFloat()) {
    const float* in = x->f.data();
    float* o = r.f.data();
    parallelFor(n, kElementGrain, [&](int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) o[k] = fn(in[k]);
    });
  } else {
    for (int64_t k = 0; k < n; ++k) r.f[k] = fn(static_cast<float>(x->i[k]));
  }
  return results(std::move(r));
}

// Unary ops that keep int32 inputs as int32.
template <typename FnF, typename FnI>
std::vector<Tensor> unaryNumeric(OpContext& ctx, FnF ff, FnI fi) {
  TensorPtr x = ctx.in("x");
  if (x->isFloat()) return unaryFloat(ctx, ff);
  if (x->isString()) ctx.fail("string operand");
  Tensor r = Tensor::ints(ScalarType::Int32, x->shape);
  for (int64_t k = 0; k < x->size(); ++k) r.i[k] = fi(x->i[k]);
  return results(std::move(r));
}

inline float sigmoidf(float v) { return 1.0f / (1.0f + std::exp(-v)); }

// Ops made from e^-x (or e^x): the exponentials of a whole run of elements at once (the same
// bits as std::exp), then `finish(x, e)` per element.
template <bool negate, typename Finish>
std::vector<Tensor> unaryFromExp(OpContext& ctx, Finish finish) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat()) return unaryFloat(ctx, [finish](float v) { return finish(v, std::exp(negate ? -v : v)); });
  Tensor r = Tensor::floatsUnset(floatResultType(ctx, *x), x->shape);
  const float* in = x->f.data();
  float* o = r.f.data();
  parallelFor(x->size(), kElementGrain, [&](int64_t begin, int64_t end) {
    (negate ? expNegFloats : expFloats)(in + begin, o + begin, end - begin);
    for (int64_t k = begin; k < end; ++k) o[k] = finish(in[k], o[k]);
  });
  return results(std::move(r));
}

std::vector<Tensor> opExp(OpContext& ctx) {
  return unaryFromExp<false>(ctx, [](float, float e) { return e; });
}
std::vector<Tensor> opSigmoid(OpContext& ctx) {
  return unaryFromExp<true>(ctx, [](float, float e) { return 1.0f / (1.0f + e); });
}
std::vector<Tensor> opSilu(OpContext& ctx) {
  return unaryFromExp<true>(ctx, [](float v, float e) { return v * (1.0f / (1.0f + e)); });
}

#if defined(__x86_64__)
// Square roots of a run, eight at a time with the processor's instruction: the same correctly
// rounded values as std::sqrt, whose library path only adds errno for negative values (a block
// holding one goes through std::sqrt).
__attribute__((target("avx"))) void sqrtRunAvx(const float* in, float* out, int64_t n) {
  int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 v = _mm256_loadu_ps(in + k);
    if (_mm256_movemask_ps(v) != 0) {
      for (int l = 0; l < 8; ++l) out[k + l] = std::sqrt(in[k + l]);
      continue;
    }
    _mm256_storeu_ps(out + k, _mm256_sqrt_ps(v));
  }
  for (; k < n; ++k) out[k] = std::sqrt(in[k]);
}
#endif

std::vector<Tensor> opSqrt(OpContext& ctx) {
#if defined(__x86_64__)
  TensorPtr x = ctx.in("x");
  if (x->isFloat() && kernel::hasAvx2Fma()) {
    Tensor r = Tensor::floatsUnset(floatResultType(ctx, *x), x->shape);
    const float* in = x->f.data();
    float* o = r.f.data();
    parallelFor(x->size(), kElementGrain, [&](int64_t begin, int64_t end) { sqrtRunAvx(in + begin, o + begin, end - begin); });
    return results(std::move(r));
  }
#endif
  return unaryFloat(ctx, [](float v) { return std::sqrt(v); });
}

// A float unary op planned: out = fn(in) element by element over a runtime input, as
// unaryFloat does it.
template <typename Kernel>
std::optional<StepPlan> unaryPlan(OpContext& ctx, Kernel kernel, bool inPlace) {
  TensorPtr x = ctx.in("x");
  if (ctx.isConstant("x") || x->dtype != ScalarType::Fp32) return std::nullopt;
  const int64_t n = x->size();
  StepPlan p;
  p.step = plannedStep([n, kernel](const StepBuffers& b) { kernel(b.in[0], b.out[0], n); });
  p.inputs = {"x"};
  p.outShapes = {x->shape};
  p.inPlace = inPlace;
  return p;
}

template <typename Fn>
std::optional<StepPlan> unaryPlanOf(OpContext& ctx, Fn fn) {
  return unaryPlan(
      ctx, [fn](const float* in, float* out, int64_t n) {
        for (int64_t k = 0; k < n; ++k) out[k] = fn(in[k]);
      },
      true);
}

#define UNARY(NAME, EXPR)                                                                        \
  std::vector<Tensor> NAME(OpContext& ctx) { return unaryFloat(ctx, [](float v) { return EXPR; }); } \
  std::optional<StepPlan> NAME##Plan(OpContext& ctx) { return unaryPlanOf(ctx, [](float v) { return EXPR; }); }

UNARY(opAcos, std::acos(v))
UNARY(opAsin, std::asin(v))
UNARY(opAtan, std::atan(v))
UNARY(opAtanh, std::atanh(v))
UNARY(opCeil, std::ceil(v))
UNARY(opCos, std::cos(v))
UNARY(opCosh, std::cosh(v))
UNARY(opErf, std::erf(v))
UNARY(opFloor, std::floor(v))
UNARY(opRound, std::nearbyint(v))
UNARY(opSin, std::sin(v))
UNARY(opSinh, std::sinh(v))
UNARY(opTan, std::tan(v))
UNARY(opTanh, std::tanh(v))
UNARY(opRelu, v > 0.0f ? v : 0.0f)
UNARY(opRelu6, std::min(std::max(v, 0.0f), 6.0f))
UNARY(opSoftsign, v / (1.0f + std::fabs(v)))
UNARY(opSoftplus, std::max(v, 0.0f) + std::log1p(std::exp(-std::fabs(v))))
#undef UNARY

std::vector<Tensor> opAbs(OpContext& ctx) {
  return unaryNumeric(ctx, [](float v) { return std::fabs(v); }, [](int32_t v) { return v < 0 ? -v : v; });
}
std::vector<Tensor> opSign(OpContext& ctx) {
  return unaryNumeric(ctx, [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; },
                      [](int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; });
}
std::vector<Tensor> opSquare(OpContext& ctx) {
  return unaryNumeric(ctx, [](float v) { return v * v; }, [](int32_t v) { return v * v; });
}
std::vector<Tensor> opExp2(OpContext& ctx) {
  return unaryNumeric(ctx, [](float v) { return std::exp2(v); },
                      [](int32_t v) { return v < 0 || v > 30 ? 0 : int32_t{1} << v; });
}
std::vector<Tensor> opRsqrt(OpContext& ctx) {
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-12));
  return unaryFloat(ctx, [eps](float v) { return 1.0f / std::sqrt(v + eps); });
}
std::vector<Tensor> opInverse(OpContext& ctx) {
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-4));
  return unaryFloat(ctx, [eps](float v) { return 1.0f / (v + eps); });
}
std::vector<Tensor> opLog(OpContext& ctx) {
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-45));
  return unaryFloat(ctx, [eps](float v) { return std::log(v + eps); });
}
std::vector<Tensor> opClip(OpContext& ctx) {
  const float lo = static_cast<float>(ctx.floatArg("alpha", 0)), hi = static_cast<float>(ctx.floatArg("beta", 0));
  if (!ctx.has("alpha") || !ctx.has("beta")) ctx.fail("clip needs alpha and beta");
  return unaryFloat(ctx, [lo, hi](float v) { return std::min(std::max(v, lo), hi); });
}
std::vector<Tensor> opThreshold(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 0));
  return unaryFloat(ctx, [a](float v) { return std::max(v, a); });
}
std::vector<Tensor> opGelu(OpContext& ctx) {
  const std::string mode = ctx.stringArg("mode", "EXACT");
  if (mode == "TANH_APPROXIMATION") {
    return unaryFloat(ctx, [](float v) {
      return 0.5f * v * (1.0f + std::tanh(0.7978845608f * (v + 0.044715f * v * v * v)));
    });
  }
  if (mode == "SIGMOID_APPROXIMATION") return unaryFloat(ctx, [](float v) { return v * sigmoidf(1.702f * v); });
  if (mode != "EXACT") ctx.fail("unknown gelu mode '" + mode + "'");
  return unaryFloat(ctx, [](float v) { return 0.5f * v * (1.0f + std::erf(v * 0.70710678118f)); });
}
std::vector<Tensor> opElu(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 1));
  return unaryFloat(ctx, [a](float v) { return v > 0 ? v : a * (std::exp(v) - 1.0f); });
}
std::vector<Tensor> opLeakyRelu(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 0.01));
  return unaryFloat(ctx, [a](float v) { return v >= 0 ? v : a * v; });
}
std::vector<Tensor> opThresholdedRelu(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 1));
  return unaryFloat(ctx, [a](float v) { return v >= a ? v : 0.0f; });
}
std::vector<Tensor> opClampedRelu(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 0)), b = static_cast<float>(ctx.floatArg("beta", 6));
  return unaryFloat(ctx, [a, b](float v) { return v >= 0 ? std::min(b, v) : std::min(b, a * v); });
}
std::vector<Tensor> opLinearActivation(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 1)), b = static_cast<float>(ctx.floatArg("beta", 0));
  return unaryFloat(ctx, [a, b](float v) { return a * v + b; });
}
std::vector<Tensor> opScaledTanh(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 1)), b = static_cast<float>(ctx.floatArg("beta", 1));
  return unaryFloat(ctx, [a, b](float v) { return a * std::tanh(b * v); });
}
std::vector<Tensor> opSigmoidHard(OpContext& ctx) {
  const float a = static_cast<float>(ctx.floatArg("alpha", 0.2)), b = static_cast<float>(ctx.floatArg("beta", 0.5));
  return unaryFloat(ctx, [a, b](float v) { return std::min(std::max(a * v + b, 0.0f), 1.0f); });
}

// Per-channel (axis 1) activations.
template <bool parametricSoftplus>
std::vector<Tensor> channelActivation(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat() || x->rank() < 2) ctx.fail("needs a float tensor of rank >= 2");
  std::vector<float> alpha = ctx.floatsArg("alpha");
  std::vector<float> beta = parametricSoftplus ? ctx.floatsArg("beta") : std::vector<float>{};
  const int64_t c = x->shape[1];
  const int64_t inner = shapeSize(Shape(x->shape.begin() + 2, x->shape.end()));
  if (static_cast<int64_t>(alpha.size()) != c || (parametricSoftplus && static_cast<int64_t>(beta.size()) != c))
    ctx.fail("parameters must have one value per channel");
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  for (int64_t k = 0; k < x->size(); ++k) {
    const int64_t ch = (k / inner) % c;
    const float v = x->f[k];
    if (parametricSoftplus) {
      const float z = beta[ch] * v;
      r.f[k] = alpha[ch] * (std::max(z, 0.0f) + std::log1p(std::exp(-std::fabs(z))));
    } else {
      r.f[k] = v > 0 ? v : alpha[ch] * v;
    }
  }
  return results(std::move(r));
}

std::vector<Tensor> opSelect(OpContext& ctx) {
  TensorPtr c = ctx.in("cond"), a = ctx.in("a"), b = ctx.in("b");
  Shape out = broadcastShapes(broadcastShapes(c->shape, a->shape, ctx), b->shape, ctx);
  const bool fl = a->isFloat() || b->isFloat();
  Tensor r = fl ? Tensor::floats(a->isFloat() ? a->dtype : b->dtype, out) : Tensor::ints(a->dtype, out);
  const auto sc = broadcastStrides(c->shape, out), sa = broadcastStrides(a->shape, out),
             sb = broadcastStrides(b->shape, out);
  const int64_t n = shapeSize(out);
  std::vector<int64_t> idx(out.size(), 0);
  for (int64_t k = 0; k < n; ++k) {
    int64_t ic = 0, ia = 0, ib = 0, rem = k;
    for (size_t d = out.size(); d-- > 0;) {
      const int64_t v = rem % out[d];
      rem /= out[d];
      ic += v * sc[d];
      ia += v * sa[d];
      ib += v * sb[d];
    }
    const bool pick = c->floatAt(ic) != 0.0f;
    if (fl) r.f[k] = pick ? a->floatAt(ia) : b->floatAt(ib);
    else r.i[k] = pick ? a->i[ia] : b->i[ib];
  }
  return results(std::move(r));
}

std::vector<Tensor> opCast(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::string name = ctx.stringArg("dtype", "");
  ScalarType t;
  if (!mil::parseScalarType(name, &t) || t == ScalarType::String) ctx.fail("unsupported cast type '" + name + "'");
  Tensor r = *x;
  if (r.isFloat() && !mil::isFloatType(t)) {
    // float -> int truncates toward zero (NumPy astype); conformTo clamps to the range.
    for (auto& v : r.f) v = std::trunc(v);
  }
  conformTo(r, t);
  return results(std::move(r));
}

std::vector<Tensor> opIdentity(OpContext& ctx) { return ctx.forward({ctx.in("x")}); }

std::vector<Tensor> opSoftmax(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat()) ctx.fail("needs a float tensor");
  const bool logForm = ctx.opType() == "log_softmax";
  const int64_t axis = normalizeAxis(ctx.intArg("axis", -1), x->rank(), ctx);
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  const int64_t len = x->rank() ? x->shape[axis] : 1;
  const int64_t inner = shapeSize(Shape(x->shape.begin() + (x->rank() ? axis + 1 : 0), x->shape.end()));
  const int64_t outer = len == 0 || inner == 0 ? 0 : x->size() / (len * inner);
  parallelFor(outer, std::max<int64_t>(1, kElementGrain / std::max<int64_t>(1, len * inner)), [&](int64_t oBegin, int64_t oEnd) {
  for (int64_t o = oBegin; o < oEnd; ++o) {
    for (int64_t in = 0; in < inner; ++in) {
      const float* src = x->f.data() + o * len * inner + in;
      float* dst = r.f.data() + o * len * inner + in;
      float m = -INFINITY;
      for (int64_t k = 0; k < len; ++k) m = std::max(m, src[k * inner]);
      float sum = 0;
      if (inner == 1) {
        for (int64_t k = 0; k < len; ++k) dst[k] = src[k] - m;
        expFloats(dst, dst, len);
        for (int64_t k = 0; k < len; ++k) sum += dst[k];
      } else {
        for (int64_t k = 0; k < len; ++k) {
          const float e = std::exp(src[k * inner] - m);
          dst[k * inner] = e;
          sum += e;
        }
      }
      if (logForm) {
        const float ls = std::log(sum);
        for (int64_t k = 0; k < len; ++k) dst[k * inner] = src[k * inner] - m - ls;
      } else {
        const float inv = 1.0f / sum;
        for (int64_t k = 0; k < len; ++k) dst[k * inner] *= inv;
      }
    }
  }
  });
  return results(std::move(r));
}

std::optional<StepPlan> opSqrtPlan(OpContext& ctx) {
#if defined(__x86_64__)
  if (kernel::hasAvx2Fma()) return unaryPlan(ctx, sqrtRunAvx, true);
#endif
  return unaryPlanOf(ctx, [](float v) { return std::sqrt(v); });
}

std::optional<StepPlan> opExpPlan(OpContext& ctx) { return unaryPlan(ctx, expFloats, false); }

std::optional<StepPlan> opSigmoidPlan(OpContext& ctx) {
  return unaryPlan(
      ctx, [](const float* in, float* out, int64_t n) {
        expNegFloats(in, out, n);
        for (int64_t k = 0; k < n; ++k) out[k] = 1.0f / (1.0f + out[k]);
      },
      false);
}

// A float binary op planned: the same element pairs as forBroadcast, each through applyFloat.
template <Bin op>
std::optional<StepPlan> binaryPlan(OpContext& ctx) {
  TensorPtr a = ctx.in("x"), b = ctx.in("y");
  const bool constA = ctx.isConstant("x"), constB = ctx.isConstant("y");
  if (!a->isFloat() || !b->isFloat() || (constA && constB)) return std::nullopt;
  const Shape out = broadcastShapes(a->shape, b->shape, ctx);
  const Shape sa = a->shape, sb = b->shape;
  const int64_t n = shapeSize(out);
  const bool plainA = sa == out || a->size() == 1, plainB = sb == out || b->size() == 1;
  const bool sameA = sa == out, sameB = sb == out;
  // Constants are read where they lie (the step holds them).
  const TensorPtr heldA = constA ? a : nullptr, heldB = constB ? b : nullptr;
  StepPlan p;
  p.step = plannedStep([=](const StepBuffers& s) {
    const float* x = heldA ? heldA->f.data() : s.in[0];
    const float* y = heldB ? heldB->f.data() : s.in[heldA ? 0 : 1];
    float* o = s.out[0];
    if (plainA && plainB) {
      if (sameA && sameB) {
        for (int64_t k = 0; k < n; ++k) o[k] = applyFloat(op, x[k], y[k]);
      } else if (sameA) {
        const float v = y[0];
        for (int64_t k = 0; k < n; ++k) o[k] = applyFloat(op, x[k], v);
      } else if (sameB) {
        const float v = x[0];
        for (int64_t k = 0; k < n; ++k) o[k] = applyFloat(op, v, y[k]);
      } else {
        for (int64_t k = 0; k < n; ++k) o[k] = applyFloat(op, x[0], y[0]);
      }
      return;
    }
    forBroadcast(out, sa, sb, [&](int64_t k, int64_t i, int64_t j) { o[k] = applyFloat(op, x[i], y[j]); });
  });
  if (!constA) p.inputs.push_back("x");
  if (!constB) p.inputs.push_back("y");
  p.outShapes = {out};
  // The first runtime input may be overwritten when it has the result's shape: each element
  // is read before its place is written.
  p.inPlace = constA ? sameB : sameA;
  return p;
}

}  // namespace

void registerElementwisePlans(std::map<std::string, PlanFn>& t) {
  t["add"] = binaryPlan<Bin::add>;
  t["sub"] = binaryPlan<Bin::sub>;
  t["mul"] = binaryPlan<Bin::mul>;
  t["real_div"] = binaryPlan<Bin::div>;
  t["maximum"] = binaryPlan<Bin::max>;
  t["minimum"] = binaryPlan<Bin::min>;
  t["acos"] = opAcosPlan;
  t["asin"] = opAsinPlan;
  t["atan"] = opAtanPlan;
  t["atanh"] = opAtanhPlan;
  t["ceil"] = opCeilPlan;
  t["cos"] = opCosPlan;
  t["cosh"] = opCoshPlan;
  t["erf"] = opErfPlan;
  t["floor"] = opFloorPlan;
  t["round"] = opRoundPlan;
  t["sin"] = opSinPlan;
  t["sinh"] = opSinhPlan;
  t["tan"] = opTanPlan;
  t["tanh"] = opTanhPlan;
  t["relu"] = opReluPlan;
  t["relu6"] = opRelu6Plan;
  t["softsign"] = opSoftsignPlan;
  t["softplus"] = opSoftplusPlan;
  t["sqrt"] = opSqrtPlan;
  t["exp"] = opExpPlan;
  t["sigmoid"] = opSigmoidPlan;
}

void registerElementwiseOps(std::map<std::string, OpFn>& t) {
  t["add"] = binary<Bin::add>;
  t["sub"] = binary<Bin::sub>;
  t["mul"] = binary<Bin::mul>;
  t["real_div"] = binary<Bin::div>;
  t["floor_div"] = binary<Bin::floorDiv>;
  t["mod"] = binary<Bin::mod>;
  t["pow"] = binary<Bin::pow>;
  t["maximum"] = binary<Bin::max>;
  t["minimum"] = binary<Bin::min>;
  t["equal"] = compare<Cmp::eq>;
  t["not_equal"] = compare<Cmp::ne>;
  t["less"] = compare<Cmp::lt>;
  t["less_equal"] = compare<Cmp::le>;
  t["greater"] = compare<Cmp::gt>;
  t["greater_equal"] = compare<Cmp::ge>;
  t["logical_and"] = compare<Cmp::land>;
  t["logical_or"] = compare<Cmp::lor>;
  t["logical_xor"] = compare<Cmp::lxor>;
  t["logical_not"] = logicalNot;
  t["abs"] = opAbs;
  t["acos"] = opAcos;
  t["asin"] = opAsin;
  t["atan"] = opAtan;
  t["atanh"] = opAtanh;
  t["ceil"] = opCeil;
  t["cos"] = opCos;
  t["cosh"] = opCosh;
  t["erf"] = opErf;
  t["exp"] = opExp;
  t["exp2"] = opExp2;
  t["floor"] = opFloor;
  t["round"] = opRound;
  t["sign"] = opSign;
  t["sin"] = opSin;
  t["sinh"] = opSinh;
  t["sqrt"] = opSqrt;
  t["square"] = opSquare;
  t["tan"] = opTan;
  t["tanh"] = opTanh;
  t["rsqrt"] = opRsqrt;
  t["inverse"] = opInverse;
  t["log"] = opLog;
  t["clip"] = opClip;
  t["threshold"] = opThreshold;
  t["relu"] = opRelu;
  t["relu6"] = opRelu6;
  t["sigmoid"] = opSigmoid;
  t["silu"] = opSilu;
  t["softsign"] = opSoftsign;
  t["softplus"] = opSoftplus;
  t["gelu"] = opGelu;
  t["elu"] = opElu;
  t["leaky_relu"] = opLeakyRelu;
  t["thresholded_relu"] = opThresholdedRelu;
  t["clamped_relu"] = opClampedRelu;
  t["linear_activation"] = opLinearActivation;
  t["scaled_tanh"] = opScaledTanh;
  t["sigmoid_hard"] = opSigmoidHard;
  t["prelu"] = channelActivation<false>;
  t["softplus_parametric"] = channelActivation<true>;
  t["select"] = opSelect;
  t["cast"] = opCast;
  t["identity"] = opIdentity;
  t["softmax"] = opSoftmax;
  t["log_softmax"] = opSoftmax;  // not a documented MIL op; accepted for hand-written programs
}

}  // namespace coreml::rt
