// Layout ops: reshape, transpose, concat, split, slices, squeeze/expand_dims, pad, tile, gather.

#include <algorithm>

#include "platform/coreml/compute.h"
#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

// Input x under a new shape; its storage moves over when nothing else holds it.
Tensor withShape(OpContext& ctx, TensorPtr& x, Shape shape) {
  x.reset();
  Tensor r = ctx.take("x");
  r.shape = std::move(shape);
  return r;
}

// Copies element k of src into element j of dst.
Tensor emptyLike(const Tensor& x, Shape shape) { return Tensor::like(x.dtype, std::move(shape)); }

// Gathers: out[k] = x[index(k)] where index maps output coords through `src`.
template <typename Fn>
void forEachIndex(const Shape& shape, Fn fn) {
  const int64_t n = shapeSize(shape);
  std::vector<int64_t> idx(shape.size(), 0);
  for (int64_t k = 0; k < n; ++k) {
    fn(k, idx);
    for (size_t d = shape.size(); d-- > 0;) {
      if (++idx[d] < shape[d]) break;
      idx[d] = 0;
    }
  }
}

std::vector<Tensor> opReshape(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<int64_t> spec = ctx.intsArg("shape");
  Shape out(spec.size());
  int64_t known = 1, infer = -1;
  for (size_t k = 0; k < spec.size(); ++k) {
    int64_t v = spec[k];
    if (v == 0) {
      const int64_t j = static_cast<int64_t>(k) - static_cast<int64_t>(spec.size()) + x->rank();
      // Right-aligned rule of newer opsets; equals the older rule when the ranks agree.
      v = (j >= 0 && j < x->rank()) ? x->shape[j] : 1;
    }
    if (v == -1) {
      if (infer >= 0) ctx.fail("more than one -1 in shape");
      infer = static_cast<int64_t>(k);
      v = 1;
    } else if (v < 0) {
      ctx.fail("negative dimension in shape");
    }
    out[k] = v;
    known *= v;
  }
  if (infer >= 0) {
    if (known == 0 || x->size() % known != 0) ctx.fail("cannot infer -1 for " + shapeText(x->shape));
    out[infer] = x->size() / known;
  }
  if (shapeSize(out) != x->size()) ctx.fail("cannot reshape " + shapeText(x->shape) + " to " + shapeText(out));
  return results(withShape(ctx, x, out));
}

std::vector<Tensor> opFlatten2d(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  int64_t axis = ctx.intArg("axis", 1);
  if (axis < 0) axis += x->rank();
  if (axis < 0 || axis > x->rank()) ctx.fail("axis out of range");
  const int64_t a = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  const int64_t rest = a == 0 ? 0 : x->size() / a;
  return results(withShape(ctx, x, {a, rest}));
}

std::vector<Tensor> opTranspose(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<int64_t> perm = ctx.intsArg("perm");
  const int64_t r = x->rank();
  if (static_cast<int64_t>(perm.size()) != r) ctx.fail("perm must have one entry per dim");
  std::vector<bool> seen(r, false);
  Shape out(r);
  for (int64_t k = 0; k < r; ++k) {
    perm[k] = normalizeAxis(perm[k], r, ctx);
    if (seen[perm[k]]) ctx.fail("perm repeats an axis");
    seen[perm[k]] = true;
    out[k] = x->shape[perm[k]];
  }
  const auto xs = contiguousStrides(x->shape);
  // The float path below writes every element.
  Tensor res = x->isFloat() && r > 0 ? Tensor::floatsUnset(x->dtype, out) : emptyLike(*x, out);
  std::vector<int64_t> s(r);
  for (int64_t k = 0; k < r; ++k) s[k] = xs[perm[k]];
  if (x->isFloat() && r > 0) {
    // Row by row of the output (its last dim), rows in pieces side by side.
    const int64_t inner = out[r - 1], rows = inner == 0 ? 0 : res.size() / inner, step = s[r - 1];
    parallelFor(rows, std::max<int64_t>(1, (1 << 15) / std::max<int64_t>(1, inner)), [&](int64_t begin, int64_t end) {
      for (int64_t row = begin; row < end; ++row) {
        int64_t src = 0;
        for (int64_t d = r - 1, rem = row; d-- > 0;) {
          src += (rem % out[d]) * s[d];
          rem /= out[d];
        }
        const float* from = x->f.data() + src;
        float* to = res.f.data() + row * inner;
        for (int64_t j = 0; j < inner; ++j) to[j] = from[j * step];
      }
    });
    return results(std::move(res));
  }
  forEachIndex(out, [&](int64_t k, const std::vector<int64_t>& idx) {
    int64_t src = 0;
    for (int64_t d = 0; d < r; ++d) src += idx[d] * s[d];
    copyElem(*x, src, res, k);
  });
  return results(std::move(res));
}

std::vector<Tensor> opConcat(OpContext& ctx) {
  std::vector<TensorPtr> v = ctx.tuple("values");
  if (v.empty()) ctx.fail("no values");
  const bool interleave = ctx.boolArg("interleave", false);
  std::vector<TensorPtr> vals;
  for (auto& t : v) {
    if (t->rank() == 0) {
      auto c = std::make_shared<Tensor>(*t);
      c->shape = {1};
      vals.push_back(c);
    } else {
      vals.push_back(t);
    }
  }
  const int64_t rank = vals[0]->rank();
  const int64_t axis = normalizeAxis(ctx.intArg("axis"), rank, ctx);
  Shape out = vals[0]->shape;
  out[axis] = 0;
  bool anyFloat = false;
  for (auto& t : vals) {
    if (t->rank() != rank) ctx.fail("values have different ranks");
    for (int64_t d = 0; d < rank; ++d)
      if (d != axis && t->shape[d] != vals[0]->shape[d]) ctx.fail("values have different shapes");
    if (interleave && t->shape != vals[0]->shape) ctx.fail("interleave needs equal shapes");
    out[axis] += t->shape[axis];
    anyFloat |= t->isFloat();
  }
  Tensor r = Tensor::like(anyFloat && !vals[0]->isFloat() ? ScalarType::Fp32 : vals[0]->dtype, out);
  const int64_t outer = shapeSize(Shape(out.begin(), out.begin() + axis));
  const int64_t inner = shapeSize(Shape(out.begin() + axis + 1, out.end()));
  if (interleave) {
    const int64_t len = vals[0]->shape[axis], n = static_cast<int64_t>(vals.size());
    for (int64_t o = 0; o < outer; ++o)
      for (int64_t a = 0; a < len; ++a)
        for (int64_t j = 0; j < n; ++j)
          for (int64_t in = 0; in < inner; ++in) {
            const int64_t dst = (o * out[axis] + a * n + j) * inner + in;
            const int64_t src = (o * len + a) * inner + in;
            if (r.isFloat()) r.f[dst] = vals[j]->floatAt(src);
            else r.i[dst] = vals[j]->i[src];
          }
    return results(std::move(r));
  }
  int64_t offset = 0;
  for (auto& t : vals) {
    const int64_t len = t->shape[axis];
    for (int64_t o = 0; o < outer; ++o) {
      const int64_t dst = (o * out[axis] + offset) * inner, src = o * len * inner;
      if (r.isFloat() && t->isFloat()) std::copy_n(t->f.data() + src, len * inner, r.f.data() + dst);
      else if (r.isFloat()) for (int64_t k = 0; k < len * inner; ++k) r.f[dst + k] = t->floatAt(src + k);
      else std::copy_n(t->i.data() + src, len * inner, r.i.data() + dst);
    }
    offset += len;
  }
  return results(std::move(r));
}

std::vector<Tensor> opStack(OpContext& ctx) {
  std::vector<TensorPtr> v = ctx.tuple("values");
  if (v.empty()) ctx.fail("no values");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", 0), v[0]->rank() + 1, ctx);
  Shape out = v[0]->shape;
  out.insert(out.begin() + axis, static_cast<int64_t>(v.size()));
  for (auto& t : v)
    if (t->shape != v[0]->shape) ctx.fail("values have different shapes");
  Tensor r = emptyLike(*v[0], out);
  const int64_t outer = shapeSize(Shape(v[0]->shape.begin(), v[0]->shape.begin() + axis));
  const int64_t inner = shapeSize(Shape(v[0]->shape.begin() + axis, v[0]->shape.end()));
  const int64_t n = static_cast<int64_t>(v.size());
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t j = 0; j < n; ++j)
      for (int64_t in = 0; in < inner; ++in) copyElem(*v[j], o * inner + in, r, (o * n + j) * inner + in);
  return results(std::move(r));
}

std::vector<Tensor> opSplit(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  const int64_t axis = normalizeAxis(ctx.intArg("axis"), x->rank(), ctx);
  const int64_t dim = x->shape[axis];
  std::vector<int64_t> sizes = ctx.intsArg("split_sizes", {});
  if (sizes.empty()) {
    int64_t n = ctx.intArg("num_splits", static_cast<int64_t>(ctx.outputCount()));
    if (n <= 0 || dim % n != 0) ctx.fail("dimension " + std::to_string(dim) + " does not split into " + std::to_string(n));
    sizes.assign(n, dim / n);
  }
  int64_t total = 0;
  for (int64_t s : sizes) {
    if (s < 0) ctx.fail("negative split size");
    total += s;
  }
  if (total != dim) ctx.fail("split sizes do not add up to the dimension");
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  std::vector<Tensor> out;
  int64_t offset = 0;
  for (int64_t s : sizes) {
    Shape sh = x->shape;
    sh[axis] = s;
    Tensor r = emptyLike(*x, sh);
    for (int64_t o = 0; o < outer; ++o)
      for (int64_t k = 0; k < s * inner; ++k) copyElem(*x, (o * dim + offset) * inner + k, r, o * s * inner + k);
    offset += s;
    out.push_back(std::move(r));
  }
  return out;
}

// Python-style slice of one dim.
void sliceDim(int64_t dim, int64_t b, int64_t e, int64_t s, bool bm, bool em, int64_t* start, int64_t* len) {
  if (s > 0) {
    if (bm) b = 0;
    else { if (b < 0) b += dim; b = std::clamp<int64_t>(b, 0, dim); }
    if (em) e = dim;
    else { if (e < 0) e += dim; e = std::clamp<int64_t>(e, 0, dim); }
    *start = b;
    *len = e > b ? (e - b + s - 1) / s : 0;
  } else {
    if (bm) b = dim - 1;
    else { if (b < 0) b += dim; b = std::clamp<int64_t>(b, -1, dim - 1); }
    if (em) e = -1;
    else { if (e < 0) e += dim; e = std::clamp<int64_t>(e, -1, dim - 1); }
    *start = b;
    *len = b > e ? (b - e + (-s) - 1) / (-s) : 0;
  }
}

struct SliceSpec {
  Shape start, len, step;
  Shape outShape;  // after squeeze
};

SliceSpec sliceSpec(OpContext& ctx, const Tensor& x, bool bySize) {
  const int64_t r = x.rank();
  SliceSpec sp;
  sp.start.resize(r);
  sp.len.resize(r);
  sp.step.assign(r, 1);
  std::vector<int64_t> begin = ctx.intsArg("begin");
  if (static_cast<int64_t>(begin.size()) != r) ctx.fail("begin must have one entry per dim");
  if (bySize) {
    std::vector<int64_t> size = ctx.intsArg("size");
    if (static_cast<int64_t>(size.size()) != r) ctx.fail("size must have one entry per dim");
    for (int64_t d = 0; d < r; ++d) {
      int64_t b = begin[d] < 0 ? begin[d] + x.shape[d] : begin[d];
      int64_t l = size[d] == -1 ? x.shape[d] - b : size[d];
      if (b < 0 || l < 0 || b + l > x.shape[d]) ctx.fail("slice out of range");
      sp.start[d] = b;
      sp.len[d] = l;
      sp.outShape.push_back(l);
    }
    return sp;
  }
  std::vector<int64_t> end = ctx.intsArg("end");
  std::vector<int64_t> stride = ctx.intsArg("stride", std::vector<int64_t>(r, 1));
  std::vector<int64_t> bm = ctx.intsArg("begin_mask", std::vector<int64_t>(r, 0));
  std::vector<int64_t> em = ctx.intsArg("end_mask", std::vector<int64_t>(r, 0));
  std::vector<int64_t> sq = ctx.intsArg("squeeze_mask", std::vector<int64_t>(r, 0));
  if (static_cast<int64_t>(end.size()) != r || static_cast<int64_t>(stride.size()) != r ||
      static_cast<int64_t>(bm.size()) != r || static_cast<int64_t>(em.size()) != r || static_cast<int64_t>(sq.size()) != r)
    ctx.fail("slice parameters must have one entry per dim");
  for (int64_t d = 0; d < r; ++d) {
    if (stride[d] == 0) ctx.fail("zero stride");
    if (sq[d]) {
      int64_t b = begin[d] < 0 ? begin[d] + x.shape[d] : begin[d];
      if (b < 0 || b >= x.shape[d]) ctx.fail("squeezed index out of range");
      sp.start[d] = b;
      sp.len[d] = 1;
      continue;
    }
    sliceDim(x.shape[d], begin[d], end[d], stride[d], bm[d] != 0, em[d] != 0, &sp.start[d], &sp.len[d]);
    sp.step[d] = stride[d];
    sp.outShape.push_back(sp.len[d]);
  }
  return sp;
}

// The slice as runs along x's innermost dims: fn(output index, x index, length, x step) for
// each run, in output order. Inner dims taken whole at step 1 join the run of the dim outside
// them, so a slice of whole rows is one run.
template <typename Fn>
void forSliceRuns(const Tensor& x, const SliceSpec& sp, Fn fn) {
  const int64_t r = x.rank();
  if (r == 0) {
    fn(0, 0, 1, 1);
    return;
  }
  if (shapeSize(sp.len) == 0) return;
  const auto xs = contiguousStrides(x.shape);
  int64_t d = r - 1, run = sp.len[d];
  auto whole = [&](int64_t k) { return sp.start[k] == 0 && sp.len[k] == x.shape[k] && sp.step[k] == 1; };
  while (d > 0 && whole(d) && sp.step[d - 1] == 1) run *= sp.len[--d];
  // A run that took in whole inner dims lies contiguous.
  const int64_t step = d == r - 1 ? sp.step[d] : 1;
  int64_t base = 0;
  for (int64_t k = 0; k < r; ++k) base += sp.start[k] * xs[k];
  std::vector<int64_t> idx(static_cast<size_t>(d), 0);
  for (int64_t out = 0;; out += run) {
    int64_t src = base;
    for (int64_t k = 0; k < d; ++k) src += idx[k] * sp.step[k] * xs[k];
    fn(out, src, run, step);
    int64_t k = d - 1;
    for (; k >= 0; --k) {
      if (++idx[k] < sp.len[k]) break;
      idx[k] = 0;
    }
    if (k < 0) break;
  }
}

// Element by element: fn(output index, x index).
template <typename Fn>
void forSlice(const Tensor& x, const SliceSpec& sp, Fn fn) {
  forSliceRuns(x, sp, [&](int64_t out, int64_t src, int64_t len, int64_t step) {
    for (int64_t j = 0; j < len; ++j) fn(out + j, src + j * step);
  });
}

template <typename T>
void copyRun(const T* from, int64_t step, int64_t len, T* to) {
  if (step == 1) std::copy_n(from, len, to);
  else for (int64_t j = 0; j < len; ++j) to[j] = from[j * step];
}

template <bool bySize>
std::vector<Tensor> opSlice(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  SliceSpec sp = sliceSpec(ctx, *x, bySize);
  // Runs cover every element of a float result.
  Tensor r = x->isFloat() ? Tensor::floatsUnset(x->dtype, sp.outShape) : emptyLike(*x, sp.outShape);
  if (x->isString()) {
    r.s = x->s;
    return results(std::move(r));
  }
  forSliceRuns(*x, sp, [&](int64_t out, int64_t src, int64_t len, int64_t step) {
    if (x->isFloat()) copyRun(x->f.data() + src, step, len, r.f.data() + out);
    else copyRun(x->i.data() + src, step, len, r.i.data() + out);
  });
  return results(std::move(r));
}

std::vector<Tensor> opSliceUpdate(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), u = ctx.in("update");
  SliceSpec sp = sliceSpec(ctx, *x, false);
  if (shapeSize(sp.outShape) != u->size() || (u->shape != sp.outShape && u->shape != sp.len))
    ctx.fail("update shape " + shapeText(u->shape) + " does not match the slice " + shapeText(sp.outShape));
  auto put = [&](Tensor& r) {
    forSlice(r, sp, [&](int64_t k, int64_t dst) {
      if (r.isFloat()) r.f[dst] = u->floatAt(k);
      else r.i[dst] = static_cast<int32_t>(u->intAt(k));
    });
  };
  // A state's cache that only the state and this op hold is updated where it lies (the state
  // keeps what it needs to undo it); the result is the same value.
  if (StateAccess* states = ctx.states()) {
    if (Tensor* cache = states->borrowForUpdate(x, 2)) {
      std::vector<int64_t> indices;
      indices.reserve(static_cast<size_t>(u->size()));
      forSlice(*cache, sp, [&](int64_t, int64_t dst) { indices.push_back(dst); });
      states->saveForUndo(*cache, indices);
      put(*cache);
      return ctx.forward({x});
    }
  }
  // Otherwise into x's own storage when this op holds its only reference, else into a copy.
  x.reset();
  Tensor r = ctx.take("x");
  put(r);
  return results(std::move(r));
}

std::vector<Tensor> opExpandDims(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<int64_t> axes = ctx.intsArg("axes");
  const int64_t outRank = x->rank() + static_cast<int64_t>(axes.size());
  for (auto& a : axes) a = normalizeAxis(a, outRank, ctx);
  std::sort(axes.begin(), axes.end());
  if (std::adjacent_find(axes.begin(), axes.end()) != axes.end()) ctx.fail("repeated axis");
  Shape out;
  size_t src = 0, ai = 0;
  for (int64_t d = 0; d < outRank; ++d) {
    if (ai < axes.size() && axes[ai] == d) {
      out.push_back(1);
      ++ai;
    } else {
      out.push_back(x->shape[src++]);
    }
  }
  return results(withShape(ctx, x, out));
}

std::vector<Tensor> opSqueeze(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<bool> drop(x->rank(), false);
  if (ctx.has("axes")) {
    for (int64_t a : ctx.intsArg("axes")) {
      a = normalizeAxis(a, x->rank(), ctx);
      if (x->shape[a] == 1) drop[a] = true;
    }
  } else {
    for (int64_t d = 0; d < x->rank(); ++d) drop[d] = x->shape[d] == 1;
  }
  Shape out;
  for (int64_t d = 0; d < x->rank(); ++d)
    if (!drop[d]) out.push_back(x->shape[d]);
  return results(withShape(ctx, x, out));
}

// Pads row by row along the last dim: a row whose outer coordinates fall in constant padding is
// the constant; any other is its source row (reflected or replicated in the outer dims) copied
// whole, with its own padding on either side.
template <typename T>
void padRows(const Tensor& x, const T* src, T* dst, const Shape& before, const Shape& after, const Shape& out,
             const std::string& mode, T cval) {
  const int64_t r = x.rank();
  if (r == 0) {
    dst[0] = src[0];
    return;
  }
  const bool constant = mode == "constant", reflect = mode == "reflect";
  const auto xs = contiguousStrides(x.shape);
  const int64_t last = r - 1, n = x.shape[last], b = before[last], a = after[last], width = out[last];
  // Source index of padded coordinate i along a dim of n values; -1 in constant padding.
  auto source = [&](int64_t i, int64_t size) -> int64_t {
    if (i >= 0 && i < size) return i;
    if (constant) return -1;
    if (reflect) return i < 0 ? -i : 2 * (size - 1) - i;
    return i < 0 ? 0 : size - 1;
  };
  const int64_t rows = width == 0 ? 0 : shapeSize(out) / width;
  std::vector<int64_t> idx(static_cast<size_t>(last), 0);
  for (int64_t row = 0; row < rows; ++row) {
    T* to = dst + row * width;
    int64_t from = 0;
    for (int64_t d = 0; d < last && from >= 0; ++d) {
      const int64_t i = source(idx[d] - before[d], x.shape[d]);
      from = i < 0 ? -1 : from + i * xs[d];
    }
    if (from < 0 || n == 0) {
      std::fill(to, to + width, cval);
    } else {
      const T* line = src + from;
      for (int64_t j = 0; j < b; ++j) to[j] = constant ? cval : line[source(j - b, n)];
      std::copy_n(line, n, to + b);
      for (int64_t j = 0; j < a; ++j) to[b + n + j] = constant ? cval : line[source(n + j, n)];
    }
    for (int64_t d = last - 1; d >= 0; --d) {
      if (++idx[d] < out[d]) break;
      idx[d] = 0;
    }
  }
}

std::vector<Tensor> opPad(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<int64_t> pad = ctx.intsArg("pad");
  const std::string mode = ctx.stringArg("mode", "constant");
  const float cval = static_cast<float>(ctx.floatArg("constant_val", 0));
  if (pad.size() % 2 != 0 || static_cast<int64_t>(pad.size() / 2) > x->rank()) ctx.fail("bad pad length");
  const int64_t r = x->rank(), first = r - static_cast<int64_t>(pad.size() / 2);
  Shape before(r, 0), after(r, 0), out = x->shape;
  for (int64_t d = first; d < r; ++d) {
    before[d] = pad[2 * (d - first)];
    after[d] = pad[2 * (d - first) + 1];
    if (before[d] < 0 || after[d] < 0) ctx.fail("negative padding");
    if (mode == "reflect" && (before[d] > x->shape[d] - 1 || after[d] > x->shape[d] - 1))
      ctx.fail("reflect padding larger than the dimension allows");
    if (mode == "replicate" && x->shape[d] == 0 && before[d] + after[d] > 0) ctx.fail("replicate padding of an empty dim");
    out[d] += before[d] + after[d];
  }
  if (mode != "constant" && mode != "reflect" && mode != "replicate") ctx.fail("unknown pad mode '" + mode + "'");
  if (x->isString()) ctx.fail("x must be numeric");
  Tensor res = x->isFloat() ? Tensor::floatsUnset(x->dtype, out) : emptyLike(*x, out);
  if (x->isFloat()) padRows(*x, x->f.data(), res.f.data(), before, after, out, mode, cval);
  else padRows(*x, x->i.data(), res.i.data(), before, after, out, mode, static_cast<int32_t>(cval));
  return results(std::move(res));
}

std::vector<Tensor> opTile(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<int64_t> reps = ctx.intsArg("reps");
  if (static_cast<int64_t>(reps.size()) != x->rank()) ctx.fail("reps must have one entry per dim");
  Shape out = x->shape;
  for (size_t d = 0; d < reps.size(); ++d) {
    if (reps[d] < 0) ctx.fail("negative reps");
    out[d] *= reps[d];
  }
  Tensor res = emptyLike(*x, out);
  const auto xs = contiguousStrides(x->shape);
  forEachIndex(out, [&](int64_t k, const std::vector<int64_t>& idx) {
    int64_t src = 0;
    for (size_t d = 0; d < idx.size(); ++d) src += (idx[d] % x->shape[d]) * xs[d];
    copyElem(*x, src, res, k);
  });
  return results(std::move(res));
}

int64_t wrapIndex(int64_t i, int64_t dim, const OpContext& ctx) {
  if (i < 0) i += dim;
  if (i < 0 || i >= dim) ctx.fail("index " + std::to_string(i) + " out of range for dimension " + std::to_string(dim));
  return i;
}

std::vector<Tensor> opGather(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), ind = ctx.in("indices");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", 0), x->rank(), ctx);
  const int64_t bd = ctx.intArg("batch_dims", 0);
  if (bd < 0 || bd > axis || bd > ind->rank()) ctx.fail("bad batch_dims");
  for (int64_t d = 0; d < bd; ++d)
    if (x->shape[d] != ind->shape[d]) ctx.fail("batch dims differ");
  Shape out(x->shape.begin(), x->shape.begin() + axis);
  out.insert(out.end(), ind->shape.begin() + bd, ind->shape.end());
  out.insert(out.end(), x->shape.begin() + axis + 1, x->shape.end());
  Tensor r = emptyLike(*x, out);
  const int64_t batch = shapeSize(Shape(x->shape.begin(), x->shape.begin() + bd));
  const int64_t pre = shapeSize(Shape(x->shape.begin() + bd, x->shape.begin() + axis));
  const int64_t dim = x->shape[axis];
  const int64_t post = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  const int64_t nIdx = shapeSize(Shape(ind->shape.begin() + bd, ind->shape.end()));
  int64_t k = 0;
  for (int64_t b = 0; b < batch; ++b)
    for (int64_t p = 0; p < pre; ++p)
      for (int64_t j = 0; j < nIdx; ++j) {
        const int64_t i = wrapIndex(ind->intAt(b * nIdx + j), dim, ctx);
        const int64_t src = ((b * pre + p) * dim + i) * post;
        for (int64_t q = 0; q < post; ++q) copyElem(*x, src + q, r, k++);
      }
  return results(std::move(r));
}

std::vector<Tensor> opGatherAlongAxis(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), ind = ctx.in("indices");
  const int64_t axis = normalizeAxis(ctx.intArg("axis", 0), x->rank(), ctx);
  if (ind->rank() != x->rank()) ctx.fail("indices must have the rank of x");
  for (int64_t d = 0; d < x->rank(); ++d)
    if (d != axis && ind->shape[d] != x->shape[d]) ctx.fail("indices shape differs from x off the axis");
  Tensor r = emptyLike(*x, ind->shape);
  const auto xs = contiguousStrides(x->shape);
  forEachIndex(ind->shape, [&](int64_t k, const std::vector<int64_t>& idx) {
    int64_t src = 0;
    for (size_t d = 0; d < idx.size(); ++d)
      src += (static_cast<int64_t>(d) == axis ? wrapIndex(ind->intAt(k), x->shape[d], ctx) : idx[d]) * xs[d];
    copyElem(*x, src, r, k);
  });
  return results(std::move(r));
}

std::vector<Tensor> opGatherNd(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), ind = ctx.in("indices");
  if (ind->rank() < 1) ctx.fail("indices need rank >= 1");
  const int64_t bd = ctx.intArg("batch_dims", 0);
  if (bd < 0 || bd >= ind->rank() || bd > x->rank()) ctx.fail("bad batch_dims");
  for (int64_t d = 0; d < bd; ++d)
    if (x->shape[d] != ind->shape[d]) ctx.fail("batch dims differ");
  const int64_t D = ind->shape.back();
  if (bd + D > x->rank()) ctx.fail("index vectors longer than x's rank");
  Shape out(ind->shape.begin(), ind->shape.end() - 1);
  out.insert(out.end(), x->shape.begin() + bd + D, x->shape.end());
  Tensor r = emptyLike(*x, out);
  const auto xs = contiguousStrides(x->shape);
  const int64_t post = shapeSize(Shape(x->shape.begin() + bd + D, x->shape.end()));
  const int64_t batch = shapeSize(Shape(ind->shape.begin(), ind->shape.begin() + bd));
  const int64_t perBatch = shapeSize(Shape(ind->shape.begin() + bd, ind->shape.end() - 1));
  const int64_t batchStride = bd ? xs[bd - 1] : 0;
  for (int64_t b = 0; b < batch; ++b)
    for (int64_t j = 0; j < perBatch; ++j) {
      const int64_t v = b * perBatch + j;
      int64_t src = b * batchStride;
      for (int64_t d = 0; d < D; ++d) src += wrapIndex(ind->intAt(v * D + d), x->shape[bd + d], ctx) * xs[bd + d];
      for (int64_t q = 0; q < post; ++q) copyElem(*x, src + q, r, v * post + q);
    }
  return results(std::move(r));
}

std::vector<Tensor> opScatter(OpContext& ctx) {
  TensorPtr data = ctx.in("data"), ind = ctx.in("indices"), upd = ctx.in("updates");
  const bool alongAxis = ctx.opType() == "scatter_along_axis";
  const int64_t axis = normalizeAxis(ctx.intArg("axis", 0), data->rank(), ctx);
  const std::string mode = ctx.stringArg("mode", "add");
  Tensor r = *data;
  if (!r.isFloat()) conformTo(r, ScalarType::Fp32);
  auto apply = [&](int64_t dst, float u) { scatterInto(r.f[dst], u, mode, ctx); };
  const auto ds = contiguousStrides(data->shape);
  if (alongAxis) {
    if (ind->shape != upd->shape || ind->rank() != data->rank()) ctx.fail("indices and updates must match");
    forEachIndex(ind->shape, [&](int64_t k, const std::vector<int64_t>& idx) {
      int64_t dst = 0;
      for (size_t d = 0; d < idx.size(); ++d) {
        if (static_cast<int64_t>(d) != axis && idx[d] >= data->shape[d]) ctx.fail("indices exceed data");
        dst += (static_cast<int64_t>(d) == axis ? wrapIndex(ind->intAt(k), data->shape[d], ctx) : idx[d]) * ds[d];
      }
      apply(dst, upd->floatAt(k));
    });
  } else {
    Shape expect(data->shape.begin(), data->shape.begin() + axis);
    expect.push_back(ind->size());
    expect.insert(expect.end(), data->shape.begin() + axis + 1, data->shape.end());
    if (upd->shape != expect) ctx.fail("updates must have shape " + shapeText(expect));
    forEachIndex(expect, [&](int64_t k, const std::vector<int64_t>& idx) {
      int64_t dst = 0;
      for (size_t d = 0; d < idx.size(); ++d)
        dst += (static_cast<int64_t>(d) == axis ? wrapIndex(ind->intAt(idx[d]), data->shape[d], ctx) : idx[d]) * ds[d];
      apply(dst, upd->floatAt(k));
    });
  }
  if (!data->isFloat()) conformTo(r, data->dtype);
  return results(std::move(r));
}

std::vector<Tensor> opShape(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  Tensor r = Tensor::ints(ScalarType::Int32, {x->rank()});
  for (int64_t d = 0; d < x->rank(); ++d) r.i[d] = static_cast<int32_t>(x->shape[d]);
  return results(std::move(r));
}

std::vector<Tensor> opReverse(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<bool> flip(x->rank(), !ctx.has("axes"));
  for (int64_t a : ctx.intsArg("axes", {})) flip[normalizeAxis(a, x->rank(), ctx)] = true;
  Tensor r = emptyLike(*x, x->shape);
  const auto xs = contiguousStrides(x->shape);
  forEachIndex(x->shape, [&](int64_t k, const std::vector<int64_t>& idx) {
    int64_t src = 0;
    for (size_t d = 0; d < idx.size(); ++d) src += (flip[d] ? x->shape[d] - 1 - idx[d] : idx[d]) * xs[d];
    copyElem(*x, src, r, k);
  });
  return results(std::move(r));
}

}  // namespace

void registerShapeOps(std::map<std::string, OpFn>& t) {
  t["reshape"] = opReshape;
  t["flatten2d"] = opFlatten2d;
  t["transpose"] = opTranspose;
  t["concat"] = opConcat;
  t["stack"] = opStack;
  t["split"] = opSplit;
  t["slice_by_index"] = opSlice<false>;
  t["slice_by_size"] = opSlice<true>;
  t["slice_update"] = opSliceUpdate;
  t["expand_dims"] = opExpandDims;
  t["squeeze"] = opSqueeze;
  t["pad"] = opPad;
  t["tile"] = opTile;
  t["gather"] = opGather;
  t["gather_along_axis"] = opGatherAlongAxis;
  t["gather_nd"] = opGatherNd;
  t["scatter"] = opScatter;
  t["scatter_along_axis"] = opScatter;
  t["shape"] = opShape;
  t["reverse"] = opReverse;
}

}  // namespace coreml::rt
