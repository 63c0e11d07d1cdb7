// Normalizations and reductions.

#include <algorithm>
#include <cmath>

#include "platform/coreml/compute.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

namespace coreml::rt {
namespace {

std::vector<Tensor> opBatchNorm(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat() || x->rank() < 2) ctx.fail("x must be a float tensor [N, C, ...]");
  const int64_t C = x->shape[1];
  std::vector<float> mean = ctx.floatsArg("mean"), var = ctx.floatsArg("variance");
  std::vector<float> gamma = ctx.has("gamma") ? ctx.floatsArg("gamma") : std::vector<float>(C, 1.0f);
  std::vector<float> beta = ctx.has("beta") ? ctx.floatsArg("beta") : std::vector<float>(C, 0.0f);
  if (static_cast<int64_t>(mean.size()) != C || static_cast<int64_t>(var.size()) != C ||
      static_cast<int64_t>(gamma.size()) != C || static_cast<int64_t>(beta.size()) != C)
    ctx.fail("parameters must have C values");
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-5));
  const int64_t inner = shapeSize(Shape(x->shape.begin() + 2, x->shape.end()));
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  for (int64_t k = 0; k < x->size(); ++k) {
    const int64_t c = (k / inner) % C;
    r.f[k] = gamma[c] * (x->f[k] - mean[c]) / std::sqrt(var[c] + eps) + beta[c];
  }
  return results(std::move(r));
}

std::vector<Tensor> opInstanceNorm(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat() || x->rank() < 3) ctx.fail("x must be a float tensor [N, C, ...]");
  const int64_t C = x->shape[1];
  std::vector<float> gamma = ctx.has("gamma") ? ctx.floatsArg("gamma") : std::vector<float>(C, 1.0f);
  std::vector<float> beta = ctx.has("beta") ? ctx.floatsArg("beta") : std::vector<float>(C, 0.0f);
  if (static_cast<int64_t>(gamma.size()) != C || static_cast<int64_t>(beta.size()) != C) ctx.fail("parameters must have C values");
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-5));
  const int64_t inner = shapeSize(Shape(x->shape.begin() + 2, x->shape.end()));
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  for (int64_t p = 0; p < x->shape[0] * C; ++p) {
    const float* src = x->f.data() + p * inner;
    double mean = 0, var = 0;
    for (int64_t k = 0; k < inner; ++k) mean += src[k];
    mean /= std::max<int64_t>(inner, 1);
    for (int64_t k = 0; k < inner; ++k) var += (src[k] - mean) * (src[k] - mean);
    var /= std::max<int64_t>(inner, 1);
    const float inv = 1.0f / std::sqrt(static_cast<float>(var) + eps);
    const int64_t c = p % C;
    for (int64_t k = 0; k < inner; ++k) r.f[p * inner + k] = gamma[c] * (src[k] - static_cast<float>(mean)) * inv + beta[c];
  }
  return results(std::move(r));
}

// x / (k + alpha / size * sum of x^2 over `size` neighbouring channels)^beta; the window spans
// c - (size - 1) / 2 ... c + size / 2, clipped to the channels.
std::vector<Tensor> opLocalResponseNorm(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat() || x->rank() < 3) ctx.fail("x must be a float tensor [N, C, ...]");
  const int64_t size = ctx.intArg("size");
  if (size < 1) ctx.fail("size must be positive");
  const double alpha = ctx.floatArg("alpha", 1e-4), beta = ctx.floatArg("beta", 0.75), k = ctx.floatArg("k", 1.0);
  const int64_t N = x->shape[0], C = x->shape[1];
  const int64_t inner = shapeSize(Shape(x->shape.begin() + 2, x->shape.end()));
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  for (int64_t n = 0; n < N; ++n)
    for (int64_t c = 0; c < C; ++c) {
      const int64_t lo = std::max<int64_t>(0, c - (size - 1) / 2), hi = std::min<int64_t>(C - 1, c + size / 2);
      for (int64_t p = 0; p < inner; ++p) {
        double sum = 0;
        for (int64_t j = lo; j <= hi; ++j) {
          const double v = x->f[(n * C + j) * inner + p];
          sum += v * v;
        }
        const int64_t at = (n * C + c) * inner + p;
        r.f[at] = static_cast<float>(x->f[at] / std::pow(k + alpha / size * sum, beta));
      }
    }
  return results(std::move(r));
}

// Normalizes over a set of axes (layer_norm); gamma/beta span the normalized axes.
std::vector<Tensor> opLayerNorm(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat()) ctx.fail("x must be float");
  const int64_t r = x->rank();
  std::vector<bool> norm(r, !ctx.has("axes"));
  for (int64_t a : ctx.intsArg("axes", {})) norm[normalizeAxis(a, r, ctx)] = true;
  Shape normShape, keepShape;
  for (int64_t d = 0; d < r; ++d) (norm[d] ? normShape : keepShape).push_back(x->shape[d]);
  const int64_t nNorm = shapeSize(normShape), nKeep = shapeSize(keepShape);
  TensorPtr g = ctx.opt("gamma"), b = ctx.opt("beta");
  if ((g && g->size() != nNorm) || (b && b->size() != nNorm)) ctx.fail("gamma/beta must span the normalized axes");
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-5));
  Tensor out = Tensor::floats(floatResultType(ctx, *x), x->shape);
  const auto xs = contiguousStrides(x->shape);
  // Offsets of the normalized sub-block and of each kept position.
  std::vector<int64_t> normOff(static_cast<size_t>(nNorm)), keepOff(static_cast<size_t>(nKeep));
  auto fill = [&](bool which, std::vector<int64_t>& offs, const Shape& sub) {
    std::vector<int64_t> dims;
    for (int64_t d = 0; d < r; ++d)
      if (norm[d] == which) dims.push_back(d);
    std::vector<int64_t> idx(dims.size(), 0);
    for (size_t k = 0; k < offs.size(); ++k) {
      int64_t o = 0;
      for (size_t j = 0; j < dims.size(); ++j) o += idx[j] * xs[dims[j]];
      offs[k] = o;
      for (size_t j = dims.size(); j-- > 0;) {
        if (++idx[j] < sub[j]) break;
        idx[j] = 0;
      }
    }
  };
  fill(true, normOff, normShape);
  fill(false, keepOff, keepShape);
  const float* xf = x->f.data();
  float* of = out.f.data();
  // Float scales and offsets are read where they lie; integer ones are converted once.
  std::vector<float> gCopy, bCopy;
  auto floatsIn = [](const TensorPtr& t, std::vector<float>& copy) -> const float* {
    if (!t) return nullptr;
    if (t->isFloat()) return t->f.data();
    copy.assign(t->i.begin(), t->i.end());
    return copy.data();
  };
  const float* gv = floatsIn(g, gCopy);
  const float* bv = floatsIn(b, bCopy);
  // The last axes normalized, rows one after the other: kRows rows at a time, each row's sums
  // still one chain in element order (the same bits), the chains side by side.
  const bool lastAxes = nKeep == 0 || (keepOff.back() == (nKeep - 1) * nNorm && (nNorm == 0 || normOff.back() == nNorm - 1));
  constexpr int64_t kRows = 8;
  auto normalize = [&](int64_t base, double mean, double var) {
    const float inv = 1.0f / std::sqrt(static_cast<float>(var) + eps);
    if (lastAxes) {
      // A row in order: the same steps over a run, several values an instruction.
      const float m = static_cast<float>(mean);
      const float* in = xf + base;
      float* to = of + base;
      for (int64_t j = 0; j < nNorm; ++j) {
        float v = (in[j] - m) * inv;
        if (gv) v *= gv[j];
        if (bv) v += bv[j];
        to[j] = v;
      }
      return;
    }
    for (int64_t j = 0; j < nNorm; ++j) {
      float v = (xf[base + normOff[j]] - static_cast<float>(mean)) * inv;
      if (g) v *= gv[j];
      if (b) v += bv[j];
      of[base + normOff[j]] = v;
    }
  };
  // Rows are independent: pieces of them run side by side.
  parallelFor(nKeep, std::max<int64_t>(1, (1 << 15) / std::max<int64_t>(1, nNorm)), [&](int64_t kBegin, int64_t kEnd) {
  int64_t kp = kBegin;
  if (lastAxes) {
    const double count = static_cast<double>(std::max<int64_t>(nNorm, 1));
    for (; kp + kRows <= kEnd; kp += kRows) {
      const float* rows[kRows];
      double mean[kRows], var[kRows];
      for (int64_t q = 0; q < kRows; ++q) {
        rows[q] = xf + (kp + q) * nNorm;
        mean[q] = 0;
        var[q] = 0;
      }
      for (int64_t j = 0; j < nNorm; ++j)
        for (int64_t q = 0; q < kRows; ++q) mean[q] += rows[q][j];
      for (int64_t q = 0; q < kRows; ++q) mean[q] /= count;
      for (int64_t j = 0; j < nNorm; ++j)
        for (int64_t q = 0; q < kRows; ++q) {
          const double dv = rows[q][j] - mean[q];
          var[q] += dv * dv;
        }
      for (int64_t q = 0; q < kRows; ++q) normalize((kp + q) * nNorm, mean[q], var[q] / count);
    }
  }
  for (; kp < kEnd; ++kp) {
    const int64_t base = keepOff[kp];
    double mean = 0, var = 0;
    for (int64_t j = 0; j < nNorm; ++j) mean += xf[base + normOff[j]];
    mean /= std::max<int64_t>(nNorm, 1);
    for (int64_t j = 0; j < nNorm; ++j) {
      const double dv = xf[base + normOff[j]] - mean;
      var += dv * dv;
    }
    var /= std::max<int64_t>(nNorm, 1);
    normalize(base, mean, var);
  }
  });
  return results(std::move(out));
}

std::vector<Tensor> opL2Norm(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat() || x->rank() < 1) ctx.fail("x must be float");
  const float eps = static_cast<float>(ctx.floatArg("epsilon", 1e-6));
  const int64_t k3 = std::min<int64_t>(3, x->rank());
  const int64_t inner = shapeSize(Shape(x->shape.end() - k3, x->shape.end()));
  Tensor r = Tensor::floats(floatResultType(ctx, *x), x->shape);
  for (int64_t o = 0; inner > 0 && o < x->size() / inner; ++o) {
    double s = 0;
    for (int64_t k = 0; k < inner; ++k) s += x->f[o * inner + k] * x->f[o * inner + k];
    const float inv = 1.0f / std::sqrt(static_cast<float>(s) + eps);
    for (int64_t k = 0; k < inner; ++k) r.f[o * inner + k] = x->f[o * inner + k] * inv;
  }
  return results(std::move(r));
}

enum class Red { sum, mean, prod, max, min, l1, l2, sumSquare, logSum, logSumExp };

// One more element into a reduction's double sum (or product, maximum ...), and the sum's
// last step; log-sum-exp keeps its values and is finished by its caller.
template <Red kind>
inline void accumulate(double& acc, double v) {
  switch (kind) {
    case Red::sum: case Red::mean: case Red::logSum: acc += v; break;
    case Red::prod: acc *= v; break;
    case Red::max: acc = std::max(acc, v); break;
    case Red::min: acc = std::min(acc, v); break;
    case Red::l1: acc += std::fabs(v); break;
    case Red::l2: case Red::sumSquare: acc += v * v; break;
    case Red::logSumExp: break;
  }
}
template <Red kind>
inline double startValue() {
  return kind == Red::prod ? 1.0 : kind == Red::max ? -INFINITY : kind == Red::min ? INFINITY : 0.0;
}
template <Red kind>
inline double finished(double acc, int64_t count) {
  if (kind == Red::mean) acc /= static_cast<double>(std::max<int64_t>(count, 1));
  if (kind == Red::l2) acc = std::sqrt(acc);
  if (kind == Red::logSum) acc = std::log(acc);
  return acc;
}

template <Red kind>
std::vector<Tensor> opReduce(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->isString()) ctx.fail("numeric input required");
  const int64_t r = x->rank();
  const bool keep = ctx.boolArg("keep_dims", false);
  std::vector<bool> red(r, !ctx.has("axes"));
  if (ctx.has("axes")) {
    TensorPtr a = ctx.in("axes");
    if (a->size() == 0) std::fill(red.begin(), red.end(), true);
    for (int64_t ax : ctx.intsArg("axes")) red[normalizeAxis(ax, r, ctx)] = true;
  }
  Shape out, redShape, keptFull;
  for (int64_t d = 0; d < r; ++d) {
    if (red[d]) {
      redShape.push_back(x->shape[d]);
      if (keep) out.push_back(1);
    } else {
      out.push_back(x->shape[d]);
    }
  }
  const bool fl = x->isFloat() || kind == Red::mean || kind == Red::l2 || kind == Red::logSum || kind == Red::logSumExp;
  const ScalarType t = fl ? (x->isFloat() ? floatResultType(ctx, *x) : ScalarType::Fp32) : x->dtype;
  Tensor res = Tensor::floats(ScalarType::Fp32, out);
  const auto xs = contiguousStrides(x->shape);
  const int64_t nOut = shapeSize(out), nRed = shapeSize(redShape);
  std::vector<int64_t> keptDims, redDims;
  for (int64_t d = 0; d < r; ++d) (red[d] ? redDims : keptDims).push_back(d);
  std::vector<int64_t> kidx(keptDims.size(), 0);
  for (int64_t o = 0; o < nOut; ++o) {
    int64_t base = 0;
    for (size_t j = 0; j < keptDims.size(); ++j) base += kidx[j] * xs[keptDims[j]];
    double acc = startValue<kind>();
    double m = -INFINITY;
    std::vector<int64_t> ridx(redDims.size(), 0);
    std::vector<double> vals;
    for (int64_t q = 0; q < nRed; ++q) {
      int64_t off = base;
      for (size_t j = 0; j < redDims.size(); ++j) off += ridx[j] * xs[redDims[j]];
      const double v = x->floatAt(off);
      accumulate<kind>(acc, v);
      if (kind == Red::logSumExp) {
        vals.push_back(v);
        m = std::max(m, v);
      }
      for (size_t j = redDims.size(); j-- > 0;) {
        if (++ridx[j] < x->shape[redDims[j]]) break;
        ridx[j] = 0;
      }
    }
    acc = finished<kind>(acc, nRed);
    if (kind == Red::logSumExp) {
      double s = 0;
      for (double v : vals) s += std::exp(v - m);
      acc = m + std::log(s);
    }
    res.f[o] = static_cast<float>(acc);
    for (size_t j = keptDims.size(); j-- > 0;) {
      if (++kidx[j] < x->shape[keptDims[j]]) break;
      kidx[j] = 0;
    }
  }
  conformTo(res, t);
  return results(std::move(res));
}

// A reduction planned: each result's elements listed at load in the order opReduce visits
// them, summed (or so) the same way in double.
template <Red kind>
std::optional<StepPlan> planReduce(OpContext& ctx) {
  if (kind == Red::logSumExp) return std::nullopt;
  TensorPtr x = ctx.in("x");
  if (ctx.isConstant("x") || x->dtype != ScalarType::Fp32 || !ctx.known("axes") || !ctx.known("keep_dims")) return std::nullopt;
  // The interpreter's own run on the stand-in gives the result's shape.
  const Shape out = opReduce<kind>(ctx)[0].shape;
  const int64_t r = x->rank();
  std::vector<bool> red(static_cast<size_t>(r), !ctx.has("axes"));
  if (ctx.has("axes")) {
    if (ctx.in("axes")->size() == 0) std::fill(red.begin(), red.end(), true);
    for (int64_t ax : ctx.intsArg("axes")) red[static_cast<size_t>(normalizeAxis(ax, r, ctx))] = true;
  }
  const auto xs = contiguousStrides(x->shape);
  std::vector<int64_t> keptDims, redDims;
  for (int64_t d = 0; d < r; ++d) (red[static_cast<size_t>(d)] ? redDims : keptDims).push_back(d);
  int64_t nRed = 1;
  for (int64_t d : redDims) nRed *= x->shape[static_cast<size_t>(d)];
  const int64_t nOut = shapeSize(out);
  auto offsets = std::make_shared<std::vector<int64_t>>();
  offsets->reserve(static_cast<size_t>(nOut * nRed));
  std::vector<int64_t> kidx(keptDims.size(), 0);
  for (int64_t o = 0; o < nOut; ++o) {
    int64_t base = 0;
    for (size_t j = 0; j < keptDims.size(); ++j) base += kidx[j] * xs[static_cast<size_t>(keptDims[j])];
    std::vector<int64_t> ridx(redDims.size(), 0);
    for (int64_t q = 0; q < nRed; ++q) {
      int64_t off = base;
      for (size_t j = 0; j < redDims.size(); ++j) off += ridx[j] * xs[static_cast<size_t>(redDims[j])];
      offsets->push_back(off);
      for (size_t j = redDims.size(); j-- > 0;) {
        if (++ridx[j] < x->shape[static_cast<size_t>(redDims[j])]) break;
        ridx[j] = 0;
      }
    }
    for (size_t j = keptDims.size(); j-- > 0;) {
      if (++kidx[j] < x->shape[static_cast<size_t>(keptDims[j])]) break;
      kidx[j] = 0;
    }
  }
  StepPlan p;
  p.inputs = {"x"};
  p.outShapes = {out};
  p.step = plannedStep([offsets, nOut, nRed](const StepBuffers& b) {
    const float* x = b.in[0];
    const int64_t* at = offsets->data();
    for (int64_t o = 0; o < nOut; ++o) {
      double acc = startValue<kind>();
      for (int64_t q = 0; q < nRed; ++q) accumulate<kind>(acc, x[*at++]);
      b.out[0][o] = static_cast<float>(finished<kind>(acc, nRed));
    }
  });
  return p;
}

template <bool isMax>
std::vector<Tensor> opArgReduce(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", -1), x->rank(), ctx);
  const bool keep = ctx.boolArg("keep_dims", false);
  Shape out = x->shape;
  if (keep) out[axis] = 1;
  else out.erase(out.begin() + axis);
  Tensor r = Tensor::ints(ScalarType::Int32, out);
  const int64_t len = x->shape[axis];
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t in = 0; in < inner; ++in) {
      int64_t best = 0;
      for (int64_t k = 1; k < len; ++k) {
        const float v = x->floatAt((o * len + k) * inner + in), b = x->floatAt((o * len + best) * inner + in);
        if (isMax ? v > b : v < b) best = k;
      }
      r.i[o * inner + in] = static_cast<int32_t>(best);
    }
  return results(std::move(r));
}

}  // namespace

void registerNormPlans(std::map<std::string, PlanFn>& t) {
  t["reduce_sum"] = planReduce<Red::sum>;
  t["reduce_mean"] = planReduce<Red::mean>;
  t["reduce_prod"] = planReduce<Red::prod>;
  t["reduce_max"] = planReduce<Red::max>;
  t["reduce_min"] = planReduce<Red::min>;
  t["reduce_l1_norm"] = planReduce<Red::l1>;
  t["reduce_l2_norm"] = planReduce<Red::l2>;
  t["reduce_sum_square"] = planReduce<Red::sumSquare>;
  t["reduce_log_sum"] = planReduce<Red::logSum>;
}

void registerNormOps(std::map<std::string, OpFn>& t) {
  t["batch_norm"] = opBatchNorm;
  t["instance_norm"] = opInstanceNorm;
  t["layer_norm"] = opLayerNorm;
  t["l2_norm"] = opL2Norm;
  t["local_response_norm"] = opLocalResponseNorm;
  t["reduce_sum"] = opReduce<Red::sum>;
  t["reduce_mean"] = opReduce<Red::mean>;
  t["reduce_prod"] = opReduce<Red::prod>;
  t["reduce_max"] = opReduce<Red::max>;
  t["reduce_min"] = opReduce<Red::min>;
  t["reduce_l1_norm"] = opReduce<Red::l1>;
  t["reduce_l2_norm"] = opReduce<Red::l2>;
  t["reduce_sum_square"] = opReduce<Red::sumSquare>;
  t["reduce_log_sum"] = opReduce<Red::logSum>;
  t["reduce_log_sum_exp"] = opReduce<Red::logSumExp>;
  t["reduce_argmax"] = opArgReduce<true>;
  t["reduce_argmin"] = opArgReduce<false>;
}

}  // namespace coreml::rt
