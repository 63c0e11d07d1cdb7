// linear, matmul, einsum (GEMM on OpenBLAS).

#include <algorithm>

#include "platform/coreml/compute.h"
#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

namespace coreml::rt {
namespace {

std::vector<float> floatsOf(const Tensor& t) {
  if (t.isFloat()) return std::vector<float>(t.f.begin(), t.f.end());
  return std::vector<float>(t.i.begin(), t.i.end());
}

// out [m, dout] = x [m, din] W^T (+ bias): a constant weight packed (`packed`), fewer outputs
// than a panel's columns or one row through dot products, else a GEMM.
void linearInto(int64_t m, int64_t din, int64_t dout, const float* xp, const float* wp, const PackedWeights* packed,
                const float* bias, float* out) {
  if (m <= 0 || dout <= 0) return;
  if (bias) {
    for (int64_t i = 0; i < m; ++i) std::copy_n(bias, dout, out + i * dout);
  } else if (din == 0) {
    std::fill_n(out, m * dout, 0.0f);
  }
  if (din <= 0) return;
  const float beta = bias ? 1.0f : 0.0f;
  if (packed) {
    gemmPacked(false, m, xp, din, *packed, 1.0f, beta, out, dout);
  } else if (dout < kernel::kNr && m > 1) {
    // Fewer outputs than a panel's columns (a classifier's head): a dot product per row and
    // output, the weight read where it lies.
    gemmFewRows(m, dout, din, 1.0f, xp, din, wp, din, beta, out, dout);
  } else if (m == 1) {
    gemv(dout, din, wp, din, xp, beta, out);
  } else {
    gemm(false, true, m, dout, din, 1.0f, xp, din, wp, din, beta, out, dout);
  }
}

// A linear layer's sizes, and its weight packed once when it is a constant small enough and
// several rows use it (a few rows through gemv or the few-row product read it where it lies).
struct LinearCall {
  int64_t m = 0, din = 0, dout = 0;
  Shape outShape;
  std::shared_ptr<const PackedWeights> packed;
};

LinearCall linearCall(OpContext& ctx, const Tensor& x, const Tensor& w, const Tensor* b) {
  if (x.isString() || w.isString()) ctx.fail("numeric inputs required");
  if (w.rank() != 2 || x.rank() < 1) ctx.fail("weight must be [Dout, Din] and x at least rank 1");
  LinearCall call;
  call.din = w.shape[1], call.dout = w.shape[0];
  if (x.shape.back() != call.din) ctx.fail("x " + shapeText(x.shape) + " does not match weight " + shapeText(w.shape));
  if (b && b->size() != call.dout) ctx.fail("bias must have Dout values");
  call.outShape = x.shape;
  call.outShape.back() = call.dout;
  call.m = call.din == 0 ? 0 : x.size() / call.din;
  if (call.m > kFewRows && call.din > 0 && call.dout > 0 && w.isFloat() && ctx.isConstant("weight") &&
      worthPacking(call.dout, call.din))
    call.packed = ctx.remember<PackedWeights>([&] { return std::make_shared<PackedWeights>(w.f.data(), call.dout, call.din, call.din); });
  return call;
}

std::vector<Tensor> opLinear(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), w = ctx.in("weight");
  TensorPtr b = ctx.opt("bias");
  const LinearCall call = linearCall(ctx, *x, *w, b.get());
  // Products of several rows write (or, with a bias, first fill) every element.
  const bool whole = call.m > 1 && call.din > 0 && call.dout > 0;
  Tensor r = whole ? Tensor::floatsUnset(floatResultType(ctx, *x), call.outShape)
                   : Tensor::floats(floatResultType(ctx, *x), call.outShape);
  std::vector<float> xf, wf, bf;
  const float* xp = x->isFloat() ? x->f.data() : (xf = floatsOf(*x)).data();
  const float* wp = w->isFloat() ? w->f.data() : (wf = floatsOf(*w)).data();
  const float* bias = !b ? nullptr : b->isFloat() ? b->f.data() : (bf = floatsOf(*b)).data();
  linearInto(call.m, call.din, call.dout, xp, wp, call.packed.get(), bias, r.f.data());
  if (!mil::isFloatType(ctx.outType())) conformTo(r, ctx.outType());
  return results(std::move(r));
}

// A linear layer planned: a constant weight and bias, x read where it lies.
std::optional<StepPlan> planLinear(OpContext& ctx) {
  if (ctx.isConstant("x") || !ctx.isConstant("weight") || !ctx.known("bias")) return std::nullopt;
  TensorPtr x = ctx.in("x"), w = ctx.in("weight"), b = ctx.opt("bias");
  auto call = std::make_shared<const LinearCall>(linearCall(ctx, *x, *w, b.get()));
  if (!w->isFloat() || x->dtype != ScalarType::Fp32) return std::nullopt;
  auto bias = std::make_shared<const std::vector<float>>(b ? floatsOf(*b) : std::vector<float>());
  const bool hasBias = b != nullptr;
  StepPlan p;
  p.inputs = {"x"};
  p.outShapes = {call->outShape};
  p.step = plannedStep([call, w, bias, hasBias](const StepBuffers& s) {
    linearInto(call->m, call->din, call->dout, s.in[0], w->f.data(), call->packed.get(), hasBias ? bias->data() : nullptr,
               s.out[0]);
  });
  return p;
}

std::vector<Tensor> opMatmul(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), y = ctx.in("y");
  if (x->isString() || y->isString()) ctx.fail("numeric inputs required");
  bool tx = ctx.boolArg("transpose_x", false), ty = ctx.boolArg("transpose_y", false);
  Shape xs = x->shape, ys = y->shape;
  if (xs.empty() || ys.empty()) ctx.fail("operands must have rank >= 1");
  if ((tx && xs.size() < 2) || (ty && ys.size() < 2)) ctx.fail("transpose of a rank-1 operand");
  const bool xVec = xs.size() == 1, yVec = ys.size() == 1;
  if (xVec) xs.insert(xs.begin(), 1);
  if (yVec) ys.push_back(1);
  const int64_t M = tx ? xs[xs.size() - 1] : xs[xs.size() - 2];
  const int64_t K = tx ? xs[xs.size() - 2] : xs[xs.size() - 1];
  const int64_t K2 = ty ? ys[ys.size() - 1] : ys[ys.size() - 2];
  const int64_t N = ty ? ys[ys.size() - 2] : ys[ys.size() - 1];
  if (K != K2) ctx.fail("inner dimensions differ: " + shapeText(x->shape) + " x " + shapeText(y->shape));
  Shape xb(xs.begin(), xs.end() - 2), yb(ys.begin(), ys.end() - 2);
  Shape batch = broadcastShapes(xb, yb, ctx);
  Shape outShape = batch;
  if (!xVec) outShape.push_back(M);
  if (!yVec) outShape.push_back(N);
  const ScalarType rt = x->isFloat() ? floatResultType(ctx, *x) : floatResultType(ctx, *y);
  // With K > 0 every product writes its whole block.
  Tensor r = K > 0 ? Tensor::floatsUnset(rt, outShape) : Tensor::floats(rt, outShape);
  std::vector<float> xf, yf;
  const float* xp = x->isFloat() ? x->f.data() : (xf = floatsOf(*x)).data();
  const float* yp = y->isFloat() ? y->f.data() : (yf = floatsOf(*y)).data();
  const int64_t nb = shapeSize(batch);
  const auto sx = broadcastStrides(xb, batch), sy = broadcastStrides(yb, batch);
  auto product = [&](int64_t bi, bool pieceOfMany) {
    int64_t ox = 0, oy = 0, rem = bi;
    for (size_t d = batch.size(); d-- > 0;) {
      const int64_t v = rem % batch[d];
      rem /= batch[d];
      ox += v * sx[d];
      oy += v * sy[d];
    }
    float* out = r.f.data() + bi * M * N;
    if (K == 0) return;
    (pieceOfMany ? gemmSingle : gemm)(tx, ty, M, N, K, 1.0f, xp + ox * M * K, tx ? M : K, yp + oy * K * N, ty ? K : N, 0.0f,
                                      out, N);
  };
  if (M > 0 && N > 0) {
    // Batch entries (heads) side by side, each on one thread.
    if (splitIntoPieces(nb, M, N, K)) {
      parallelFor(nb, 1, [&](int64_t begin, int64_t end) {
        for (int64_t bi = begin; bi < end; ++bi) product(bi, true);
      });
    } else {
      for (int64_t bi = 0; bi < nb; ++bi) product(bi, false);
    }
  }
  if (!mil::isFloatType(ctx.outType()) && !x->isFloat() && !y->isFloat()) conformTo(r, ctx.outType());
  return results(std::move(r));
}

// General two-operand einsum without repeated letters within one operand: letters present in
// both inputs and absent from the output are summed.
std::vector<Tensor> opEinsum(OpContext& ctx) {
  std::vector<TensorPtr> v = ctx.tuple("values");
  if (v.size() != 2) ctx.fail("two operands expected");
  std::string eq = ctx.stringArg("equation", "");
  eq.erase(std::remove(eq.begin(), eq.end(), ' '), eq.end());
  const size_t comma = eq.find(','), arrow = eq.find("->");
  if (comma == std::string::npos || arrow == std::string::npos || comma > arrow) ctx.fail("bad equation '" + eq + "'");
  const std::string a = eq.substr(0, comma), b = eq.substr(comma + 1, arrow - comma - 1), o = eq.substr(arrow + 2);
  const Tensor& A = *v[0];
  const Tensor& B = *v[1];
  if (static_cast<int64_t>(a.size()) != A.rank() || static_cast<int64_t>(b.size()) != B.rank())
    ctx.fail("equation rank does not match the operands");
  std::map<char, int64_t> dims;
  auto note = [&](char c, int64_t d) {
    auto it = dims.find(c);
    if (it == dims.end() || it->second == 1) dims[c] = d;
    else if (d != 1 && it->second != d) ctx.fail("dimension mismatch for '" + std::string(1, c) + "'");
  };
  for (size_t k = 0; k < a.size(); ++k) note(a[k], A.shape[k]);
  for (size_t k = 0; k < b.size(); ++k) note(b[k], B.shape[k]);
  std::string letters;
  for (auto& [c, _] : dims) letters.push_back(c);
  Shape outShape;
  for (char c : o) {
    if (!dims.count(c)) ctx.fail("output letter not in inputs");
    outShape.push_back(dims[c]);
  }
  std::string sum;
  for (char c : letters)
    if (o.find(c) == std::string::npos) sum.push_back(c);
  Tensor r = Tensor::floats(floatResultType(ctx, A), outShape);
  auto strideFor = [&](const std::string& spec, const Tensor& t, char c) {
    int64_t s = 0, acc = 1;
    for (size_t k = spec.size(); k-- > 0;) {
      if (spec[k] == c && t.shape[k] != 1) s += acc;
      acc *= t.shape[k];
    }
    return s;
  };
  std::vector<int64_t> oa, ob, sa, sb, sumDims;
  for (char c : o) { oa.push_back(strideFor(a, A, c)); ob.push_back(strideFor(b, B, c)); }
  for (char c : sum) { sa.push_back(strideFor(a, A, c)); sb.push_back(strideFor(b, B, c)); sumDims.push_back(dims[c]); }
  const int64_t nOut = shapeSize(outShape), nSum = shapeSize(sumDims);
  for (int64_t k = 0; k < nOut; ++k) {
    int64_t ba = 0, bb = 0, rem = k;
    for (size_t d = outShape.size(); d-- > 0;) {
      const int64_t iv = rem % outShape[d];
      rem /= outShape[d];
      ba += iv * oa[d];
      bb += iv * ob[d];
    }
    float acc = 0;
    for (int64_t s = 0; s < nSum; ++s) {
      int64_t xa = ba, xb = bb, rs = s;
      for (size_t d = sumDims.size(); d-- > 0;) {
        const int64_t iv = rs % sumDims[d];
        rs /= sumDims[d];
        xa += iv * sa[d];
        xb += iv * sb[d];
      }
      acc += A.floatAt(xa) * B.floatAt(xb);
    }
    r.f[k] = acc;
  }
  return results(std::move(r));
}

}  // namespace

void registerLinearPlans(std::map<std::string, PlanFn>& t) { t["linear"] = planLinear; }

void registerLinearOps(std::map<std::string, OpFn>& t) {
  t["linear"] = opLinear;
  t["matmul"] = opMatmul;
  t["einsum"] = opEinsum;
}

}  // namespace coreml::rt
