// Data movement between depth, space and batch; windows; sequences; non_zero; scatter_nd.

#include <algorithm>

#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

// [..., C, H, W] seen as [N, C, H, W] with N the product of the leading dims.
struct Nchw {
  int64_t n, c, h, w;
  Shape lead;
};

Nchw asNchw(const Tensor& x, const OpContext& ctx) {
  if (x.rank() < 3) ctx.fail("x needs rank >= 3, has shape " + shapeText(x.shape));
  const int64_t r = x.rank();
  Nchw g;
  g.lead.assign(x.shape.begin(), x.shape.end() - 3);
  g.n = shapeSize(g.lead);
  g.c = x.shape[r - 3];
  g.h = x.shape[r - 2];
  g.w = x.shape[r - 1];
  return g;
}

Shape withChw(const Shape& lead, int64_t c, int64_t h, int64_t w) {
  Shape s = lead;
  s.push_back(c);
  s.push_back(h);
  s.push_back(w);
  return s;
}

int64_t positiveFactor(const OpContext& ctx, const char* key) {
  const int64_t f = ctx.intArg(key);
  if (f <= 0) ctx.fail(std::string(key) + " must be positive");
  return f;
}

// Moves blocks of f x f pixels into channels or back. `crd` orders channels as
// (c, i, j) (pixel_shuffle), otherwise as (i, j, c) (depth_to_space).
std::vector<Tensor> spaceDepth(OpContext& ctx, const char* key, bool toSpace, bool crd) {
  TensorPtr x = ctx.in("x");
  const Nchw g = asNchw(*x, ctx);
  const int64_t f = positiveFactor(ctx, key);
  int64_t oc, oh, ow;
  if (toSpace) {
    if (g.c % (f * f) != 0) ctx.fail("channels " + std::to_string(g.c) + " not divisible by " + std::to_string(f * f));
    oc = g.c / (f * f), oh = g.h * f, ow = g.w * f;
  } else {
    if (g.h % f != 0 || g.w % f != 0) ctx.fail("height and width must be divisible by " + std::to_string(f));
    oc = g.c * f * f, oh = g.h / f, ow = g.w / f;
  }
  Tensor r = Tensor::like(x->dtype, withChw(g.lead, oc, oh, ow));
  // Index the space side (c, y, x) with its matching depth channel.
  const int64_t sc = toSpace ? oc : g.c, sh = toSpace ? oh : g.h, sw = toSpace ? ow : g.w;
  const int64_t dh = sh / f, dw = sw / f, dc = sc * f * f;
  for (int64_t n = 0; n < g.n; ++n)
    for (int64_t c = 0; c < sc; ++c)
      for (int64_t y = 0; y < sh; ++y)
        for (int64_t xx = 0; xx < sw; ++xx) {
          const int64_t i = y % f, j = xx % f;
          const int64_t depthC = crd ? (c * f + i) * f + j : (i * f + j) * sc + c;
          const int64_t spaceAt = ((n * sc + c) * sh + y) * sw + xx;
          const int64_t depthAt = ((n * dc + depthC) * dh + y / f) * dw + xx / f;
          if (toSpace) copyElem(*x, depthAt, r, spaceAt);
          else copyElem(*x, spaceAt, r, depthAt);
        }
  return results(std::move(r));
}

std::vector<Tensor> opDepthToSpace(OpContext& ctx) { return spaceDepth(ctx, "block_size", true, false); }
std::vector<Tensor> opSpaceToDepth(OpContext& ctx) { return spaceDepth(ctx, "block_size", false, false); }
std::vector<Tensor> opPixelShuffle(OpContext& ctx) { return spaceDepth(ctx, "upscale_factor", true, true); }
std::vector<Tensor> opPixelUnshuffle(OpContext& ctx) { return spaceDepth(ctx, "downscale_factor", false, true); }

// Batch index of block offset (i, j) of sample n: the offset is the outer index.
std::vector<Tensor> opSpaceToBatch(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() != 4) ctx.fail("x must be [N, C, H, W]");
  auto block = ctx.intsArg("block_shape");
  auto pads = ctx.intsArg("paddings");
  if (block.size() != 2 || pads.size() != 4) ctx.fail("block_shape needs 2 values and paddings 4");
  const int64_t N = x->shape[0], C = x->shape[1], H = x->shape[2], W = x->shape[3];
  const int64_t b0 = block[0], b1 = block[1];
  if (b0 <= 0 || b1 <= 0) ctx.fail("block sizes must be positive");
  for (int64_t p : pads)
    if (p < 0) ctx.fail("paddings must not be negative");
  const int64_t ph = H + pads[0] + pads[1], pw = W + pads[2] + pads[3];
  if (ph % b0 || pw % b1) ctx.fail("padded size not divisible by the block shape");
  const int64_t oh = ph / b0, ow = pw / b1;
  Tensor r = Tensor::like(x->dtype, {N * b0 * b1, C, oh, ow});
  for (int64_t i = 0; i < b0; ++i)
    for (int64_t j = 0; j < b1; ++j)
      for (int64_t n = 0; n < N; ++n)
        for (int64_t c = 0; c < C; ++c)
          for (int64_t h = 0; h < oh; ++h)
            for (int64_t w = 0; w < ow; ++w) {
              const int64_t sy = h * b0 + i - pads[0], sx = w * b1 + j - pads[2];
              if (sy < 0 || sy >= H || sx < 0 || sx >= W) continue;
              copyElem(*x, ((n * C + c) * H + sy) * W + sx, r, ((((i * b1 + j) * N + n) * C + c) * oh + h) * ow + w);
            }
  return results(std::move(r));
}

std::vector<Tensor> opBatchToSpace(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() != 4) ctx.fail("x must be [N, C, H, W]");
  auto block = ctx.intsArg("block_shape");
  auto crops = ctx.intsArg("crops");
  if (block.size() != 2 || crops.size() != 4) ctx.fail("block_shape needs 2 values and crops 4");
  const int64_t b0 = block[0], b1 = block[1];
  if (b0 <= 0 || b1 <= 0) ctx.fail("block sizes must be positive");
  const int64_t NB = x->shape[0], C = x->shape[1], H = x->shape[2], W = x->shape[3];
  if (NB % (b0 * b1)) ctx.fail("batch not divisible by the block size");
  const int64_t N = NB / (b0 * b1);
  const int64_t oh = H * b0 - crops[0] - crops[1], ow = W * b1 - crops[2] - crops[3];
  for (int64_t c : crops)
    if (c < 0) ctx.fail("crops must not be negative");
  if (oh < 0 || ow < 0) ctx.fail("crops exceed the output");
  Tensor r = Tensor::like(x->dtype, {N, C, oh, ow});
  for (int64_t n = 0; n < N; ++n)
    for (int64_t c = 0; c < C; ++c)
      for (int64_t y = 0; y < oh; ++y)
        for (int64_t xx = 0; xx < ow; ++xx) {
          const int64_t fy = y + crops[0], fx = xx + crops[2];
          const int64_t i = fy % b0, j = fx % b1;
          copyElem(*x, ((((i * b1 + j) * N + n) * C + c) * H + fy / b0) * W + fx / b1, r, ((n * C + c) * oh + y) * ow + xx);
        }
  return results(std::move(r));
}

std::vector<Tensor> opSlidingWindows(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  const int64_t axis = normalizeAxis(ctx.intArg("axis"), x->rank(), ctx);
  const int64_t size = ctx.intArg("size"), stride = ctx.intArg("stride", 1);
  if (size <= 0 || stride <= 0) ctx.fail("size and stride must be positive");
  const int64_t d = x->shape[axis];
  const int64_t windows = d < size ? 0 : (d - size) / stride + 1;
  Shape out = x->shape;
  out[axis] = windows;
  out.insert(out.begin() + axis + 1, size);
  Tensor r = Tensor::like(x->dtype, out);
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.begin() + axis));
  const int64_t inner = shapeSize(Shape(x->shape.begin() + axis + 1, x->shape.end()));
  int64_t k = 0;
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t wdx = 0; wdx < windows; ++wdx)
      for (int64_t s = 0; s < size; ++s)
        for (int64_t in = 0; in < inner; ++in) copyElem(*x, (o * d + wdx * stride + s) * inner + in, r, k++);
  return results(std::move(r));
}

std::vector<Tensor> opReverseSequence(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), lengths = ctx.in("lengths");
  const int64_t seqAxis = normalizeAxis(ctx.intArg("seq_axis", 0), x->rank(), ctx);
  const int64_t batchAxis = normalizeAxis(ctx.intArg("batch_axis", 0), x->rank(), ctx);
  if (seqAxis == batchAxis) ctx.fail("seq_axis and batch_axis must differ");
  if (lengths->size() != x->shape[batchAxis]) ctx.fail("lengths needs one value per batch entry");
  Tensor r = *x;
  const auto st = contiguousStrides(x->shape);
  const int64_t n = x->size(), len = x->shape[seqAxis];
  for (int64_t k = 0; k < n; ++k) {
    const int64_t s = (k / st[seqAxis]) % len, b = (k / st[batchAxis]) % x->shape[batchAxis];
    const int64_t l = lengths->intAt(b);
    if (l < 0 || l > len) ctx.fail("length " + std::to_string(l) + " out of range");
    if (s >= l) continue;
    copyElem(*x, k + (l - 1 - 2 * s) * st[seqAxis], r, k);
  }
  return results(std::move(r));
}

std::vector<Tensor> opReshapeLike(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  std::vector<TensorPtr> refs = ctx.tuple("ref_tensors");
  auto begins = ctx.intsArg("begins"), ends = ctx.intsArg("ends"), masks = ctx.intsArg("end_masks");
  if (begins.size() != refs.size() || ends.size() != refs.size() || masks.size() != refs.size())
    ctx.fail("begins, ends and end_masks need one value per reference tensor");
  Shape out;
  for (size_t k = 0; k < refs.size(); ++k) {
    const int64_t r = refs[k]->rank();
    int64_t b = begins[k] < 0 ? begins[k] + r : begins[k];
    int64_t e = masks[k] ? r : (ends[k] < 0 ? ends[k] + r : ends[k]);
    if (b < 0 || e > r || b > e) ctx.fail("slice of reference " + std::to_string(k) + " out of range");
    out.insert(out.end(), refs[k]->shape.begin() + b, refs[k]->shape.begin() + e);
  }
  if (shapeSize(out) != x->size()) ctx.fail("cannot reshape " + shapeText(x->shape) + " to " + shapeText(out));
  Tensor r = *x;
  r.shape = out;
  return results(std::move(r));
}

std::vector<Tensor> opNonZero(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->isString()) ctx.fail("x must be numeric");
  std::vector<int64_t> hits;
  for (int64_t k = 0; k < x->size(); ++k)
    if (x->isFloat() ? x->f[k] != 0.0f : x->i[k] != 0) hits.push_back(k);
  const int64_t r = x->rank();
  Tensor out = Tensor::ints(ScalarType::Int32, {static_cast<int64_t>(hits.size()), r});
  const auto st = contiguousStrides(x->shape);
  for (size_t h = 0; h < hits.size(); ++h)
    for (int64_t d = 0; d < r; ++d) out.i[h * r + d] = static_cast<int32_t>((hits[h] / st[d]) % x->shape[d]);
  return results(std::move(out));
}

std::vector<Tensor> opScatterNd(OpContext& ctx) {
  TensorPtr data = ctx.in("data"), ind = ctx.in("indices"), upd = ctx.in("updates");
  const std::string mode = ctx.stringArg("mode", "add");
  if (ind->rank() < 1) ctx.fail("indices need rank >= 1");
  const int64_t D = ind->shape.back();
  if (D > data->rank()) ctx.fail("index vectors longer than data's rank");
  Shape expect(ind->shape.begin(), ind->shape.end() - 1);
  expect.insert(expect.end(), data->shape.begin() + D, data->shape.end());
  if (upd->shape != expect) ctx.fail("updates must have shape " + shapeText(expect));
  Tensor r = *data;
  if (!r.isFloat()) conformTo(r, ScalarType::Fp32);
  const auto ds = contiguousStrides(data->shape);
  const int64_t post = shapeSize(Shape(data->shape.begin() + D, data->shape.end()));
  const int64_t n = shapeSize(Shape(ind->shape.begin(), ind->shape.end() - 1));
  for (int64_t j = 0; j < n; ++j) {
    int64_t dst = 0;
    for (int64_t d = 0; d < D; ++d) {
      int64_t i = ind->intAt(j * D + d);
      if (i < 0) i += data->shape[d];
      if (i < 0 || i >= data->shape[d]) ctx.fail("index " + std::to_string(ind->intAt(j * D + d)) + " out of range");
      dst += i * ds[d];
    }
    for (int64_t q = 0; q < post; ++q) scatterInto(r.f[dst + q], upd->floatAt(j * post + q), mode, ctx);
  }
  if (!data->isFloat()) conformTo(r, data->dtype);
  return results(std::move(r));
}

}  // namespace

void registerLayoutOps(std::map<std::string, OpFn>& t) {
  t["depth_to_space"] = opDepthToSpace;
  t["space_to_depth"] = opSpaceToDepth;
  t["pixel_shuffle"] = opPixelShuffle;
  t["pixel_unshuffle"] = opPixelUnshuffle;
  t["space_to_batch"] = opSpaceToBatch;
  t["batch_to_space"] = opBatchToSpace;
  t["sliding_windows"] = opSlidingWindows;
  t["reverse_sequence"] = opReverseSequence;
  t["reshape_like"] = opReshapeLike;
  t["non_zero"] = opNonZero;
  t["scatter_nd"] = opScatterNd;
}

}  // namespace coreml::rt
