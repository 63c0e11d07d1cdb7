// State ops, fill/range, band_part, cumsum, topk/argsort, one_hot, attention.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/coreml/compute.h"
#include "platform/coreml/exp_floats.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

namespace coreml::rt {
namespace {

std::vector<Tensor> opReadState(OpContext& ctx) {
  if (!ctx.states()) ctx.fail("no state bound");
  return ctx.forward({ctx.states()->read(ctx.boundName("input"))});
}

std::vector<Tensor> opWriteState(OpContext& ctx) {
  if (!ctx.states()) ctx.fail("no state bound");
  ctx.states()->write(ctx.boundName("input"), ctx.in("data"));
  return {};
}

std::vector<Tensor> opUpdateState(OpContext& ctx) {
  if (!ctx.states()) ctx.fail("no state bound");
  TensorPtr v = ctx.in("value");
  ctx.states()->write(ctx.boundName("state"), v);
  return ctx.forward({v});
}

std::vector<Tensor> opFill(OpContext& ctx) {
  Shape shape = ctx.opType() == "fill_like" ? ctx.in("ref_tensor")->shape : ctx.intsArg("shape");
  TensorPtr v = ctx.opt("value");
  ScalarType t = v ? v->dtype : ScalarType::Fp32;
  if (v && v->size() != 1) ctx.fail("value must be a scalar");
  // Written once with the value (large caches are filled here): no zeroing pass first.
  if (mil::isFloatType(t)) return results(Tensor::floats(t, std::move(shape), v ? v->floatAt(0) : 0.0f));
  return results(Tensor::ints(t, std::move(shape), v ? v->i[0] : 0));
}

std::vector<Tensor> opRange(OpContext& ctx) {
  TensorPtr s = ctx.in("start"), e = ctx.in("end"), st = ctx.in("step");
  const bool fl = s->isFloat() || e->isFloat() || st->isFloat();
  const double a = s->floatAt(0), b = e->floatAt(0), d = st->floatAt(0);
  if (d == 0 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(d)) ctx.fail("bad range");
  const double n = std::max(0.0, std::ceil((b - a) / d));
  if (n > double(int64_t{1} << 31)) ctx.fail("range too long");
  Tensor r = Tensor::like(fl ? s->isFloat() ? s->dtype : ScalarType::Fp32 : ScalarType::Int32, {static_cast<int64_t>(n)});
  for (int64_t k = 0; k < static_cast<int64_t>(n); ++k) {
    if (fl) r.f[k] = static_cast<float>(a + k * d);
    else r.i[k] = static_cast<int32_t>(s->i[0] + k * static_cast<int64_t>(st->i[0]));
  }
  return results(std::move(r));
}

std::vector<Tensor> opBandPart(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() < 2) ctx.fail("x needs rank >= 2");
  const int64_t lower = ctx.intArg("lower", -1), upper = ctx.intArg("upper", -1);
  const int64_t M = x->shape[x->rank() - 2], N = x->shape[x->rank() - 1];
  Tensor r = *x;
  for (int64_t k = 0; k < x->size(); ++k) {
    const int64_t n = k % N, m = (k / N) % M;
    if ((lower < 0 || m - n <= lower) && (upper < 0 || n - m <= upper)) continue;
    if (r.isFloat()) r.f[k] = 0;
    else r.i[k] = 0;
  }
  return results(std::move(r));
}

std::vector<Tensor> opCumsum(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", 0), x->rank(), ctx);
  const bool exclusive = ctx.boolArg("exclusive", false), reverse = ctx.boolArg("reverse", false);
  Tensor r = *x;
  const int64_t len = x->shape[axis];
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t in = 0; in < inner; ++in) {
      double acc = 0;
      for (int64_t s = 0; s < len; ++s) {
        const int64_t k = reverse ? len - 1 - s : s;
        const int64_t at = (o * len + k) * inner + in;
        const double v = x->floatAt(at);
        if (!exclusive) acc += v;
        if (r.isFloat()) r.f[at] = static_cast<float>(acc);
        else r.i[at] = static_cast<int32_t>(acc);
        if (exclusive) acc += v;
      }
    }
  return results(std::move(r));
}

std::vector<Tensor> opTopk(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  const bool sortOnly = ctx.opType() == "argsort";
  const int64_t axis = normalizeAxis(ctx.intArg("axis", -1), x->rank(), ctx);
  const bool ascending = ctx.boolArg("ascending", false);
  const int64_t len = x->shape[axis];
  int64_t k = sortOnly ? len : ctx.intArg("k", 1);
  if (k == -1) k = len;
  if (k < 0 || k > len) ctx.fail("k out of range");
  const bool sorted = ctx.boolArg("sort", true);
  Shape out = x->shape;
  out[axis] = k;
  Tensor values = Tensor::like(x->dtype, out), indices = Tensor::ints(ScalarType::Int32, out);
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  std::vector<int64_t> order(static_cast<size_t>(len));
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t in = 0; in < inner; ++in) {
      auto at = [&](int64_t j) { return x->floatAt((o * len + j) * inner + in); };
      std::iota(order.begin(), order.end(), 0);
      // Stable: ties keep the lower index first.
      std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        return ascending ? at(a) < at(b) : at(a) > at(b);
      });
      if (!sorted) std::sort(order.begin(), order.begin() + k);
      for (int64_t j = 0; j < k; ++j) {
        const int64_t dst = (o * k + j) * inner + in;
        const int64_t src = (o * len + order[j]) * inner + in;
        if (values.isFloat()) values.f[dst] = x->f[src];
        else values.i[dst] = x->i[src];
        indices.i[dst] = static_cast<int32_t>(order[j]);
      }
    }
  std::vector<Tensor> result;
  if (sortOnly) {
    result.push_back(std::move(indices));
    return result;
  }
  result.push_back(std::move(values));
  if (ctx.boolArg("return_indices", true) && ctx.outputCount() > 1) result.push_back(std::move(indices));
  return result;
}

// topk planned: the same stable sort of each line's positions, values and int32 indices out.
std::optional<StepPlan> planTopk(OpContext& ctx) {
  for (const char* key : {"axis", "ascending", "k", "sort", "return_indices"})
    if (!ctx.known(key)) return std::nullopt;
  TensorPtr x = ctx.in("x");
  if (ctx.isConstant("x") || x->dtype != ScalarType::Fp32 || ctx.opType() != "topk") return std::nullopt;
  const std::vector<Tensor> made = opTopk(ctx);  // on the stand-in: the results' shapes
  const int64_t axis = normalizeAxis(ctx.intArg("axis", -1), x->rank(), ctx);
  const bool ascending = ctx.boolArg("ascending", false), sorted = ctx.boolArg("sort", true);
  const int64_t len = x->shape[static_cast<size_t>(axis)], k = made[0].shape[static_cast<size_t>(axis)];
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  const bool withIndices = made.size() > 1;
  StepPlan p;
  p.inputs = {"x"};
  for (const Tensor& t : made) p.outShapes.push_back(t.shape);
  if (withIndices) p.outTypes = {ScalarType::Fp32, ScalarType::Int32};
  p.step = plannedStep([=](const StepBuffers& b) {
    const float* x = b.in[0];
    std::vector<int64_t> order(static_cast<size_t>(len));
    for (int64_t o = 0; o < outer; ++o)
      for (int64_t in = 0; in < inner; ++in) {
        auto at = [&](int64_t j) { return x[(o * len + j) * inner + in]; };
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t c) { return ascending ? at(a) < at(c) : at(a) > at(c); });
        if (!sorted) std::sort(order.begin(), order.begin() + k);
        for (int64_t j = 0; j < k; ++j) {
          const int64_t dst = (o * k + j) * inner + in;
          b.out[0][dst] = x[(o * len + order[static_cast<size_t>(j)]) * inner + in];
          if (withIndices) reinterpret_cast<int32_t*>(b.out[1])[dst] = static_cast<int32_t>(order[static_cast<size_t>(j)]);
        }
      }
  });
  return p;
}

std::vector<Tensor> opOneHot(OpContext& ctx) {
  TensorPtr ind = ctx.in("indices");
  const int64_t depth = ctx.intArg("one_hot_vector_size");
  if (depth < 0) ctx.fail("negative size");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", -1), ind->rank() + 1, ctx);
  TensorPtr on = ctx.opt("on_value"), off = ctx.opt("off_value");
  const bool fl = (on && on->isFloat()) || (off && off->isFloat());
  Shape out = ind->shape;
  out.insert(out.begin() + axis, depth);
  Tensor r = Tensor::like(fl ? ScalarType::Fp32 : ScalarType::Int32, out);
  const float onv = on ? on->floatAt(0) : 1.0f, offv = off ? off->floatAt(0) : 0.0f;
  const int64_t inner = shapeSize(Shape(ind->shape.begin() + axis, ind->shape.end()));
  for (int64_t k = 0; k < r.size(); ++k) {
    const int64_t in = k % inner, pos = (k / inner) % depth, o = k / (inner * depth);
    const bool hit = ind->intAt(o * inner + in) == pos;
    if (fl) r.f[k] = hit ? onv : offv;
    else r.i[k] = static_cast<int32_t>(hit ? onv : offv);
  }
  return results(std::move(r));
}

// Least query rows per piece when attention is split into blocks of rows.
constexpr int64_t kRowsPerPiece = 24;

// Softmax over each of `rows` rows of S scores, in place: a fully masked row (all -inf) attends
// to nothing and gives zeros rather than NaN. Each row's maximum and sum are one chain in element
// order; rows go kSoftmaxRows at a time, their chains side by side (the same bits, not one
// chain's latency after another).
constexpr int64_t kSoftmaxRows = 8;

void softmaxRow(float* row, int64_t S, float m) {
  if (m == -INFINITY) {
    std::fill(row, row + S, 0.0f);
    return;
  }
  for (int64_t s = 0; s < S; ++s) row[s] -= m;
  expFloats(row, row, S);
}

void softmaxRows(float* scores, int64_t rows, int64_t S) {
  int64_t l = 0;
  for (; l + kSoftmaxRows <= rows; l += kSoftmaxRows) {
    float* row[kSoftmaxRows];
    float m[kSoftmaxRows], sum[kSoftmaxRows];
    for (int64_t q = 0; q < kSoftmaxRows; ++q) row[q] = scores + (l + q) * S, m[q] = -INFINITY, sum[q] = 0;
    for (int64_t s = 0; s < S; ++s)
      for (int64_t q = 0; q < kSoftmaxRows; ++q) m[q] = std::max(m[q], row[q][s]);
    for (int64_t q = 0; q < kSoftmaxRows; ++q) softmaxRow(row[q], S, m[q]);
    for (int64_t s = 0; s < S; ++s)
      for (int64_t q = 0; q < kSoftmaxRows; ++q) sum[q] += row[q][s];
    for (int64_t q = 0; q < kSoftmaxRows; ++q)
      if (m[q] != -INFINITY)
        for (int64_t s = 0; s < S; ++s) row[q][s] /= sum[q];
  }
  for (; l < rows; ++l) {
    float* row = scores + l * S;
    float m = -INFINITY, sum = 0;
    for (int64_t s = 0; s < S; ++s) m = std::max(m, row[s]);
    softmaxRow(row, S, m);
    if (m == -INFINITY) continue;
    for (int64_t s = 0; s < S; ++s) sum += row[s];
    for (int64_t s = 0; s < S; ++s) row[s] /= sum;
  }
}

std::vector<Tensor> opSdpa(OpContext& ctx) {
  TensorPtr q = ctx.in("query"), k = ctx.in("key"), v = ctx.in("value");
  TensorPtr mask = ctx.opt("attn_mask");
  if (!q->isFloat() || !k->isFloat() || !v->isFloat()) ctx.fail("query, key and value must be float");
  if (q->rank() < 3 || k->rank() != q->rank() || v->rank() != q->rank()) ctx.fail("query, key, value need equal rank >= 3");
  const int64_t r = q->rank();
  const int64_t L = q->shape[r - 2], E = q->shape[r - 1], S = k->shape[r - 2], EV = v->shape[r - 1];
  if (k->shape[r - 1] != E || v->shape[r - 2] != S) ctx.fail("key/value shapes do not match the query");
  Shape batch(q->shape.begin(), q->shape.end() - 2);
  if (Shape(k->shape.begin(), k->shape.end() - 2) != batch || Shape(v->shape.begin(), v->shape.end() - 2) != batch)
    ctx.fail("batch dims differ");
  Shape scoreShape = batch;
  scoreShape.push_back(L);
  scoreShape.push_back(S);
  if (mask) broadcastShapes(mask->shape, scoreShape, ctx);
  const auto ms = mask ? broadcastStrides(mask->shape, scoreShape) : std::vector<int64_t>{};
  const bool boolMask = mask && !mask->isFloat();
  Shape out = batch;
  out.push_back(L);
  out.push_back(EV);
  Tensor res = Tensor::floats(floatResultType(ctx, *q), out);
  const int64_t nb = shapeSize(batch);
  const float scale = 1.0f / std::sqrt(static_cast<float>(E));
  // Query rows [l0, l1) of one batch entry (one head): scores, softmax, weighted sum of values.
  // `pieceOfMany`: one of several pieces run at once on the pool, its products on its own thread.
  // Each row's result is the same whichever rows share its piece.
  auto rowsOf = [&](int64_t b, int64_t l0, int64_t l1, float* scores, bool pieceOfMany) {
    const int64_t rows = l1 - l0;
    // A step of a decoder has a row or a few against the whole cache: read it in place rather
    // than pack it.
    auto product = [&](bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, const float* B, float* C) {
      if (pieceOfMany && M <= kFewRows) gemmFewRowsSingle(transB, M, N, K, alpha, A, K, B, transB ? K : N, 0.0f, C, N);
      else if (pieceOfMany) gemmSingle(false, transB, M, N, K, alpha, A, K, B, transB ? K : N, 0.0f, C, N);
      else gemm(false, transB, M, N, K, alpha, A, K, B, transB ? K : N, 0.0f, C, N);
    };
    if (rows > 0 && S > 0 && E > 0) product(true, rows, S, E, scale, q->f.data() + (b * L + l0) * E, k->f.data() + b * S * E, scores);
    else std::fill(scores, scores + rows * S, 0.0f);
    for (int64_t l = l0; l < l1; ++l) {
      float* row = scores + (l - l0) * S;
      if (mask) {
        int64_t base = 0, rem = b;
        for (size_t d = batch.size(); d-- > 0;) {
          base += (rem % batch[d]) * ms[d];
          rem /= batch[d];
        }
        base += l * ms[r - 2];
        for (int64_t s = 0; s < S; ++s) {
          const int64_t at = base + s * ms[r - 1];
          if (boolMask) {
            if (mask->i[at] == 0) row[s] = -INFINITY;
          } else {
            row[s] += mask->f[at];
          }
        }
      }
    }
    softmaxRows(scores, rows, S);
    if (rows > 0 && EV > 0 && S > 0)
      product(false, rows, EV, S, 1.0f, scores, v->f.data() + b * S * EV, res.f.data() + (b * L + l0) * EV);
  };
  if (splitIntoPieces(nb, L, S, std::max(E, EV)) && L > 0) {
    // Blocks of query rows of every entry side by side: pieces of equal size keep the threads
    // evenly loaded when the entries (heads) do not divide among them.
    const int64_t width = computeWidth();
    const int64_t blocks = std::max<int64_t>(1, std::min(L / kRowsPerPiece, (width * 4 + nb - 1) / nb));
    parallelFor(nb * blocks, 1, [&](int64_t begin, int64_t end) {
      std::vector<float> scores(static_cast<size_t>(((L + blocks - 1) / blocks + 1) * S));
      for (int64_t p = begin; p < end; ++p) {
        const int64_t b = p / blocks, block = p % blocks;
        rowsOf(b, block * L / blocks, (block + 1) * L / blocks, scores.data(), true);
      }
    });
  } else {
    std::vector<float> scores(static_cast<size_t>(L * S));
    for (int64_t b = 0; b < nb; ++b) rowsOf(b, 0, L, scores.data(), false);
  }
  return results(std::move(res));
}

}  // namespace

void registerMiscPlans(std::map<std::string, PlanFn>& t) { t["topk"] = planTopk; }

void registerMiscOps(std::map<std::string, OpFn>& t) {
  t["read_state"] = opReadState;
  t["write_state"] = opWriteState;
  t["coreml_update_state"] = opUpdateState;
  t["fill"] = opFill;
  t["fill_like"] = opFill;
  t["range_1d"] = opRange;
  t["band_part"] = opBandPart;
  t["cumsum"] = opCumsum;
  t["topk"] = opTopk;
  t["argsort"] = opTopk;
  t["one_hot"] = opOneHot;
  t["scaled_dot_product_attention"] = opSdpa;
}

}  // namespace coreml::rt
