// Resizing and resampling of the last two dims: upsample / resize families, crop, crop_resize,
// resample (grid sampling), affine; non_maximum_suppression.

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

// Where output index i samples the input along one axis.
enum class Sampling { strictAlignCorners, alignCorners, unalignCorners, asymmetric, offsetCorners };

Sampling samplingMode(const OpContext& ctx, const std::string& mode) {
  if (mode == "STRICT_ALIGN_CORNERS") return Sampling::strictAlignCorners;
  if (mode == "ALIGN_CORNERS") return Sampling::alignCorners;
  if (mode == "UNALIGN_CORNERS") return Sampling::unalignCorners;
  if (mode == "DEFAULT") return Sampling::asymmetric;
  if (mode == "OFFSET_CORNERS") return Sampling::offsetCorners;
  ctx.fail("unknown sampling_mode '" + mode + "'");
}

double sourceCoord(int64_t i, int64_t in, int64_t out, Sampling m) {
  double p = 0;
  switch (m) {
    case Sampling::strictAlignCorners: p = out > 1 ? double(i) * (in - 1) / (out - 1) : 0.0; break;
    case Sampling::alignCorners: p = out > 1 ? double(i) * (in - 1) / (out - 1) : (in - 1) / 2.0; break;
    case Sampling::unalignCorners: p = (i + 0.5) * in / out - 0.5; break;
    case Sampling::asymmetric: p = double(i) * in / out; break;
    case Sampling::offsetCorners: {
      const double delta = std::max<double>(1.0, in - 1.0) / out;
      p = 0.5 * delta + i * delta;
      break;
    }
  }
  return std::clamp(p, 0.0, double(std::max<int64_t>(in - 1, 0)));
}

// Resamples `axis` of x to `outLen` entries. `nearest` takes the source index from `pick`
// (output index -> input index); otherwise linear interpolation at sourceCoord().
template <typename Pick>
Tensor resampleAxis(const Tensor& x, int64_t axis, int64_t outLen, bool nearest, Sampling mode, Pick pick,
                    ScalarType outType) {
  Shape out = x.shape;
  const int64_t in = x.shape[axis];
  out[axis] = outLen;
  Tensor r = Tensor::floats(outType, out);
  const int64_t outer = shapeSize(Shape(x.shape.begin(), x.shape.begin() + axis));
  const int64_t inner = shapeSize(Shape(x.shape.begin() + axis + 1, x.shape.end()));
  if (in == 0) return r;
  std::vector<int64_t> i0(outLen), i1(outLen);
  std::vector<float> frac(outLen, 0.0f);
  for (int64_t i = 0; i < outLen; ++i) {
    if (nearest) {
      i0[i] = i1[i] = std::clamp<int64_t>(pick(i), 0, in - 1);
    } else {
      const double p = sourceCoord(i, in, outLen, mode);
      i0[i] = static_cast<int64_t>(std::floor(p));
      i1[i] = std::min(i0[i] + 1, in - 1);
      frac[i] = static_cast<float>(p - i0[i]);
    }
  }
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t i = 0; i < outLen; ++i) {
      const int64_t a = (o * in + i0[i]) * inner, b = (o * in + i1[i]) * inner, dst = (o * outLen + i) * inner;
      const float t = frac[i];
      for (int64_t q = 0; q < inner; ++q) {
        const float va = x.floatAt(a + q), vb = x.floatAt(b + q);
        r.f[dst + q] = t == 0.0f ? va : va + (vb - va) * t;
      }
    }
  return r;
}

void needSpatial(const Tensor& x, const OpContext& ctx, int64_t minRank = 3) {
  if (x.rank() < minRank) ctx.fail("x needs rank >= " + std::to_string(minRank));
  if (!x.isFloat()) ctx.fail("x must be a float tensor");
}

int64_t scaledSize(int64_t in, double scale, const OpContext& ctx) {
  if (!(scale > 0) || !std::isfinite(scale)) ctx.fail("scale factors must be positive");
  const double out = std::floor(in * scale + 1e-9);
  if (out > double(int64_t{1} << 31)) ctx.fail("output too large");
  return static_cast<int64_t>(out);
}

std::vector<Tensor> opUpsampleNearest(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  needSpatial(*x, ctx);
  const double sh = ctx.floatArg("scale_factor_height", 1), sw = ctx.floatArg("scale_factor_width", 1);
  const int64_t r = x->rank();
  const int64_t oh = scaledSize(x->shape[r - 2], sh, ctx), ow = scaledSize(x->shape[r - 1], sw, ctx);
  const ScalarType t = floatResultType(ctx, *x);
  Tensor a = resampleAxis(*x, r - 2, oh, true, Sampling::asymmetric,
                          [&](int64_t i) { return static_cast<int64_t>(std::floor(i / sh + 1e-9)); }, t);
  return results(resampleAxis(a, r - 1, ow, true, Sampling::asymmetric,
                              [&](int64_t i) { return static_cast<int64_t>(std::floor(i / sw + 1e-9)); }, t));
}

std::vector<Tensor> opResizeNearest(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  needSpatial(*x, ctx);
  const int64_t oh = ctx.intArg("target_size_height", 1), ow = ctx.intArg("target_size_width", 1);
  if (oh <= 0 || ow <= 0) ctx.fail("target sizes must be positive");
  const int64_t r = x->rank(), ih = x->shape[r - 2], iw = x->shape[r - 1];
  const ScalarType t = floatResultType(ctx, *x);
  Tensor a = resampleAxis(*x, r - 2, oh, true, Sampling::asymmetric, [&](int64_t i) { return i * ih / oh; }, t);
  return results(resampleAxis(a, r - 1, ow, true, Sampling::asymmetric, [&](int64_t i) { return i * iw / ow; }, t));
}

auto noPick = [](int64_t) { return int64_t{0}; };

std::vector<Tensor> opUpsampleBilinear(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  needSpatial(*x, ctx);
  const double sh = ctx.floatArg("scale_factor_height", 1), sw = ctx.floatArg("scale_factor_width", 1);
  const bool align = ctx.boolArg("align_corners", true);
  const bool halfPixel = ctx.boolArg("half_pixel_centers", !align);
  const Sampling m = align ? Sampling::strictAlignCorners : halfPixel ? Sampling::unalignCorners : Sampling::asymmetric;
  const int64_t r = x->rank();
  const ScalarType t = floatResultType(ctx, *x);
  Tensor a = resampleAxis(*x, r - 2, scaledSize(x->shape[r - 2], sh, ctx), false, m, noPick, t);
  return results(resampleAxis(a, r - 1, scaledSize(x->shape[r - 1], sw, ctx), false, m, noPick, t));
}

std::vector<Tensor> opResizeBilinear(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  needSpatial(*x, ctx);
  const int64_t oh = ctx.intArg("target_size_height", 1), ow = ctx.intArg("target_size_width", 1);
  if (oh <= 0 || ow <= 0) ctx.fail("target sizes must be positive");
  const Sampling m = samplingMode(ctx, ctx.stringArg("sampling_mode", "DEFAULT"));
  const int64_t r = x->rank();
  const ScalarType t = floatResultType(ctx, *x);
  Tensor a = resampleAxis(*x, r - 2, oh, false, m, noPick, t);
  return results(resampleAxis(a, r - 1, ow, false, m, noPick, t));
}

std::vector<Tensor> opResize(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (!x->isFloat()) ctx.fail("x must be a float tensor");
  std::vector<int64_t> shape = ctx.intsArg("shape");
  const int64_t dims = ctx.intArg("resized_dims");
  if (dims < 0 || dims > x->rank() || dims > static_cast<int64_t>(shape.size()))
    ctx.fail("resized_dims " + std::to_string(dims) + " does not fit x and shape");
  const std::string interp = ctx.stringArg("interpolation_mode", "LINEAR");
  if (interp != "LINEAR" && interp != "NEAREST_NEIGHBOR") ctx.fail("unknown interpolation_mode '" + interp + "'");
  const bool nearest = interp == "NEAREST_NEIGHBOR";
  const Sampling m = samplingMode(ctx, ctx.stringArg("sampling_mode", "DEFAULT"));
  Tensor cur = *x;
  for (int64_t j = 0; j < dims; ++j) {
    const int64_t axis = x->rank() - dims + j;
    const int64_t want = shape[shape.size() - dims + j];
    if (want < 0) ctx.fail("negative size in shape");
    const int64_t in = cur.shape[axis], out = want == 0 ? in : want;
    // Nearest: the closest source position (the asymmetric mode keeps floor, as the
    // dedicated nearest ops do).
    auto pick = [&](int64_t i) {
      const double p = sourceCoord(i, in, out, m);
      return static_cast<int64_t>(m == Sampling::asymmetric ? std::floor(p) : std::floor(p + 0.5));
    };
    cur = resampleAxis(cur, axis, out, nearest, m, pick, floatResultType(ctx, *x));
  }
  return results(std::move(cur));
}

std::vector<Tensor> opCrop(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() < 2) ctx.fail("x needs rank >= 2");
  auto ch = ctx.intsArg("crop_height", {0, 0}), cw = ctx.intsArg("crop_width", {0, 0});
  if (ch.size() != 2 || cw.size() != 2) ctx.fail("crop_height and crop_width need two values");
  const int64_t r = x->rank(), H = x->shape[r - 2], W = x->shape[r - 1];
  for (int64_t v : {ch[0], ch[1], cw[0], cw[1]})
    if (v < 0) ctx.fail("crop amounts must not be negative");
  const int64_t oh = H - ch[0] - ch[1], ow = W - cw[0] - cw[1];
  if (oh < 0 || ow < 0) ctx.fail("crop larger than the input");
  Shape out = x->shape;
  out[r - 2] = oh;
  out[r - 1] = ow;
  Tensor res = Tensor::like(x->dtype, out);
  const int64_t outer = shapeSize(Shape(x->shape.begin(), x->shape.end() - 2));
  int64_t k = 0;
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t y = 0; y < oh; ++y)
      for (int64_t xx = 0; xx < ow; ++xx, ++k) {
        const int64_t src = (o * H + y + ch[0]) * W + xx + cw[0];
        if (x->isFloat()) res.f[k] = x->f[src];
        else res.i[k] = x->i[src];
      }
  return results(std::move(res));
}

// Bilinear sample of plane `p` ([H, W] at `base`) at (y, x); outside the plane: `pad`.
float bilinearAt(const Tensor& x, int64_t base, int64_t H, int64_t W, double y, double xx, float pad) {
  if (y < 0 || y > H - 1 || xx < 0 || xx > W - 1 || H == 0 || W == 0) return pad;
  const int64_t y0 = static_cast<int64_t>(std::floor(y)), x0 = static_cast<int64_t>(std::floor(xx));
  const int64_t y1 = std::min(y0 + 1, H - 1), x1 = std::min(x0 + 1, W - 1);
  const double fy = y - y0, fx = xx - x0;
  auto v = [&](int64_t a, int64_t b) { return double(x.f[base + a * W + b]); };
  return static_cast<float>((1 - fy) * ((1 - fx) * v(y0, x0) + fx * v(y0, x1)) + fy * ((1 - fx) * v(y1, x0) + fx * v(y1, x1)));
}

std::vector<Tensor> opCropResize(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() != 4 || !x->isFloat()) ctx.fail("x must be a float [B, C, H, W] tensor");
  const int64_t B = x->shape[0], C = x->shape[1], H = x->shape[2], W = x->shape[3];
  const int64_t th = ctx.intArg("target_height", 1), tw = ctx.intArg("target_width", 1);
  if (th <= 0 || tw <= 0) ctx.fail("target sizes must be positive");
  const bool normalized = ctx.boolArg("normalized_coordinates", false);
  const float scale = static_cast<float>(ctx.floatArg("spatial_scale", 1.0));
  const float pad = static_cast<float>(ctx.floatArg("pad_value", 0.0));
  std::string mode = ctx.stringArg("box_coordinate_mode", "CORNERS_HEIGHT_FIRST");
  if (mode == "CONRNERS_HEIGHT_FIRST") mode = "CORNERS_HEIGHT_FIRST";  // the converters' spelling
  const Sampling sampling = samplingMode(ctx, ctx.stringArg("sampling_mode", "DEFAULT"));
  // Boxes as (batch or -1 for every batch, four coordinates).
  struct Box { int64_t batch; float c[4]; };
  std::vector<Box> boxes;
  const bool older = ctx.has("roi");
  bool everyBatch = false;  // older boxes without a batch index apply to every batch
  if (older) {
    TensorPtr roi = ctx.in("roi");
    if (roi->rank() != 5 || (roi->shape[2] != 4 && roi->shape[2] != 5)) ctx.fail("roi must be [N, 1, 4 or 5, 1, 1]");
    const int64_t per = roi->shape[2];
    everyBatch = per == 4;
    for (int64_t n = 0; n < roi->shape[0]; ++n) {
      Box b{per == 5 ? roi->intAt(n * 5) : -1, {}};
      for (int k = 0; k < 4; ++k) b.c[k] = roi->floatAt(n * per + (per - 4) + k);
      boxes.push_back(b);
    }
  } else {
    TensorPtr bx = ctx.in("boxes");
    TensorPtr bi = ctx.opt("box_indices");
    if (bx->rank() != 2 || bx->shape[1] != 4) ctx.fail("boxes must be [N, 4]");
    if (bi && bi->size() != bx->shape[0]) ctx.fail("box_indices needs one value per box");
    for (int64_t n = 0; n < bx->shape[0]; ++n) {
      Box b{bi ? bi->intAt(n) : 0, {}};
      for (int k = 0; k < 4; ++k) b.c[k] = bx->floatAt(n * 4 + k);
      boxes.push_back(b);
    }
  }
  const int64_t N = static_cast<int64_t>(boxes.size());
  const int64_t perBox = everyBatch ? B : 1;
  Shape out = older ? Shape{N, perBox, C, th, tw} : Shape{N, C, th, tw};
  Tensor r = Tensor::floats(floatResultType(ctx, *x), out);
  int64_t k = 0;
  for (const Box& b : boxes) {
    float y1, x1, y2, x2;
    const float* c = b.c;
    if (mode == "CORNERS_HEIGHT_FIRST") y1 = c[0], x1 = c[1], y2 = c[2], x2 = c[3];
    else if (mode == "CORNERS_WIDTH_FIRST") x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3];
    else if (mode == "CENTER_SIZE_HEIGHT_FIRST") y1 = c[0] - c[2] / 2, x1 = c[1] - c[3] / 2, y2 = c[0] + c[2] / 2, x2 = c[1] + c[3] / 2;
    else if (mode == "CENTER_SIZE_WIDTH_FIRST") x1 = c[0] - c[2] / 2, y1 = c[1] - c[3] / 2, x2 = c[0] + c[2] / 2, y2 = c[1] + c[3] / 2;
    else ctx.fail("unknown box_coordinate_mode '" + mode + "'");
    if (normalized) {
      y1 *= H - 1, y2 *= H - 1, x1 *= W - 1, x2 *= W - 1;
    } else {
      y1 *= scale, y2 *= scale, x1 *= scale, x2 *= scale;
    }
    // Positions inside the box: corners aligned, or pixel centres for the unaligned modes.
    auto along = [&](int64_t i, int64_t n, float a, float z) -> double {
      if (sampling == Sampling::unalignCorners || sampling == Sampling::offsetCorners) return a + (i + 0.5) * (z - a) / n - 0.5;
      return n > 1 ? a + double(i) * (z - a) / (n - 1) : (a + z) / 2.0;
    };
    for (int64_t bb = 0; bb < perBox; ++bb) {
      const int64_t batch = b.batch >= 0 ? b.batch : bb;
      if (batch < 0 || batch >= B) ctx.fail("box batch index " + std::to_string(batch) + " out of range");
      for (int64_t ch = 0; ch < C; ++ch) {
        const int64_t base = (batch * C + ch) * H * W;
        for (int64_t i = 0; i < th; ++i)
          for (int64_t j = 0; j < tw; ++j) r.f[k++] = bilinearAt(*x, base, H, W, along(i, th, y1, y2), along(j, tw, x1, x2), pad);
      }
    }
  }
  return results(std::move(r));
}

// Grid sampling shared by resample and affine.
struct GridSampler {
  bool nearest = false;
  std::string padding = "constant";
  float padValue = 0;
  std::string coords = "unnormalized";
  bool alignCorners = false;

  void read(const OpContext& ctx) {
    const std::string s = ctx.stringArg("sampling_mode", "bilinear");
    if (s != "bilinear" && s != "nearest") ctx.fail("unknown sampling_mode '" + s + "'");
    nearest = s == "nearest";
    padding = ctx.stringArg("padding_mode", "constant");
    if (padding != "constant" && padding != "border" && padding != "reflection" && padding != "symmetric")
      ctx.fail("unknown padding_mode '" + padding + "'");
    padValue = static_cast<float>(ctx.floatArg("padding_value", 0));
    coords = ctx.stringArg("coordinates_mode", "unnormalized");
    if (coords != "unnormalized" && coords != "normalized_minus_one_to_one" && coords != "normalized_zero_to_one")
      ctx.fail("unknown coordinates_mode '" + coords + "'");
    alignCorners = ctx.boolArg("align_corners", false);
  }

  // Input pixel coordinate of a grid coordinate along an axis of `n` pixels.
  double toPixel(double v, int64_t n) const {
    if (coords == "normalized_minus_one_to_one") return alignCorners ? (v + 1) / 2 * (n - 1) : ((v + 1) * n - 1) / 2;
    if (coords == "normalized_zero_to_one") return alignCorners ? v * (n - 1) : v * n - 0.5;
    return v;
  }
  // Grid coordinate of output pixel i of `n` (affine's destination grid).
  double fromPixel(int64_t i, int64_t n) const {
    if (coords == "normalized_minus_one_to_one") return alignCorners ? (n > 1 ? -1 + 2.0 * i / (n - 1) : 0) : (2.0 * i + 1) / n - 1;
    if (coords == "normalized_zero_to_one") return alignCorners ? (n > 1 ? double(i) / (n - 1) : 0) : (i + 0.5) / n;
    return double(i);
  }
  static double reflect(double p, double lo, double hi) {
    const double span = hi - lo;
    if (span <= 0) return lo;
    double d = std::fmod(std::fabs(p - lo), 2 * span);
    return lo + (d > span ? 2 * span - d : d);
  }
  // Folds an out-of-range coordinate for the border/reflection modes (constant keeps it).
  double fold(double p, int64_t n) const {
    if (padding == "border") return std::clamp(p, 0.0, double(n - 1));
    if (padding == "reflection") return reflect(p, 0, double(n - 1));
    if (padding == "symmetric") return std::clamp(reflect(p, -0.5, n - 0.5), 0.0, double(n - 1));
    return p;
  }
  float tap(const Tensor& x, int64_t base, int64_t H, int64_t W, int64_t y, int64_t xx) const {
    if (y < 0 || y >= H || xx < 0 || xx >= W) return padValue;
    return x.f[base + y * W + xx];
  }
  float sample(const Tensor& x, int64_t base, int64_t H, int64_t W, double gx, double gy) const {
    const double px = fold(toPixel(gx, W), W), py = fold(toPixel(gy, H), H);
    if (!std::isfinite(px) || !std::isfinite(py)) return padValue;
    if (nearest) return tap(x, base, H, W, static_cast<int64_t>(std::nearbyint(py)), static_cast<int64_t>(std::nearbyint(px)));
    const double fx0 = std::floor(px), fy0 = std::floor(py);
    if (fx0 < -2 || fy0 < -2 || fx0 > W + 1 || fy0 > H + 1) return padValue;
    const int64_t x0 = static_cast<int64_t>(fx0), y0 = static_cast<int64_t>(fy0);
    const double fx = px - fx0, fy = py - fy0;
    return static_cast<float>((1 - fy) * ((1 - fx) * tap(x, base, H, W, y0, x0) + fx * tap(x, base, H, W, y0, x0 + 1)) +
                              fy * ((1 - fx) * tap(x, base, H, W, y0 + 1, x0) + fx * tap(x, base, H, W, y0 + 1, x0 + 1)));
  }
};

std::vector<Tensor> opResample(OpContext& ctx) {
  TensorPtr x = ctx.in("input"), grid = ctx.in("coordinates");
  if (x->rank() != 4 || !x->isFloat()) ctx.fail("input must be a float [N, C, H, W] tensor");
  if (grid->rank() != 4 || grid->shape[0] != x->shape[0] || grid->shape[3] != 2) ctx.fail("coordinates must be [N, Hout, Wout, 2]");
  GridSampler s;
  s.read(ctx);
  const int64_t N = x->shape[0], C = x->shape[1], H = x->shape[2], W = x->shape[3];
  const int64_t oh = grid->shape[1], ow = grid->shape[2];
  Tensor r = Tensor::floats(floatResultType(ctx, *x), {N, C, oh, ow});
  int64_t k = 0;
  for (int64_t n = 0; n < N; ++n)
    for (int64_t c = 0; c < C; ++c)
      for (int64_t i = 0; i < oh; ++i)
        for (int64_t j = 0; j < ow; ++j) {
          const int64_t g = ((n * oh + i) * ow + j) * 2;
          r.f[k++] = s.sample(*x, (n * C + c) * H * W, H, W, grid->floatAt(g), grid->floatAt(g + 1));
        }
  return results(std::move(r));
}

std::vector<Tensor> opAffine(OpContext& ctx) {
  TensorPtr x = ctx.in("x"), m = ctx.in("transform_matrix");
  if (x->rank() != 4 || !x->isFloat()) ctx.fail("x must be a float [N, C, H, W] tensor");
  const int64_t N = x->shape[0], C = x->shape[1], H = x->shape[2], W = x->shape[3];
  if (m->rank() != 2 || m->shape[1] != 6 || (m->shape[0] != N && m->shape[0] != 1)) ctx.fail("transform_matrix must be [N or 1, 6]");
  const int64_t oh = ctx.intArg("output_height"), ow = ctx.intArg("output_width");
  if (oh < 0 || ow < 0) ctx.fail("output sizes must not be negative");
  GridSampler s;
  s.read(ctx);
  Tensor r = Tensor::floats(floatResultType(ctx, *x), {N, C, oh, ow});
  int64_t k = 0;
  for (int64_t n = 0; n < N; ++n) {
    const int64_t row = m->shape[0] == 1 ? 0 : n;
    double a[6];
    for (int q = 0; q < 6; ++q) a[q] = m->floatAt(row * 6 + q);
    for (int64_t c = 0; c < C; ++c)
      for (int64_t i = 0; i < oh; ++i)
        for (int64_t j = 0; j < ow; ++j) {
          const double gx = s.fromPixel(j, ow), gy = s.fromPixel(i, oh);
          r.f[k++] = s.sample(*x, (n * C + c) * H * W, H, W, a[0] * gx + a[1] * gy + a[2], a[3] * gx + a[4] * gy + a[5]);
        }
  }
  return results(std::move(r));
}

// Boxes are (x centre, y centre, width, height).
float iou(const float* a, const float* b) {
  const float ax1 = a[0] - a[2] / 2, ax2 = a[0] + a[2] / 2, ay1 = a[1] - a[3] / 2, ay2 = a[1] + a[3] / 2;
  const float bx1 = b[0] - b[2] / 2, bx2 = b[0] + b[2] / 2, by1 = b[1] - b[3] / 2, by2 = b[1] + b[3] / 2;
  const float iw = std::max(0.0f, std::min(ax2, bx2) - std::max(ax1, bx1));
  const float ih = std::max(0.0f, std::min(ay2, by2) - std::max(ay1, by1));
  const float inter = iw * ih, uni = a[2] * a[3] + b[2] * b[3] - inter;
  return uni > 0 ? inter / uni : 0.0f;
}

// Two layouts: boxes [n, B, 4] / scores [n, B, K] with a score threshold and a count output
// (four outputs), or boxes [n, 4, B] / scores [n, K, B] (three outputs).
std::vector<Tensor> opNms(OpContext& ctx) {
  TensorPtr boxes = ctx.in("boxes"), scores = ctx.in("scores");
  const bool older = ctx.outputCount() == 4;
  if (boxes->rank() != 3 || scores->rank() != 3) ctx.fail("boxes and scores must have rank 3");
  const int64_t n = boxes->shape[0];
  const int64_t B = older ? boxes->shape[1] : boxes->shape[2];
  const int64_t K = older ? scores->shape[2] : scores->shape[1];
  if ((older ? boxes->shape[2] : boxes->shape[1]) != 4) ctx.fail("boxes need 4 coordinates");
  if (scores->shape[0] != n || (older ? scores->shape[1] : scores->shape[2]) != B) ctx.fail("scores do not match boxes");
  const float iouThreshold = static_cast<float>(ctx.floatArg("iou_threshold", 0.5));
  const float scoreThreshold = static_cast<float>(ctx.floatArg("score_threshold", -INFINITY));
  const int64_t maxBoxes = ctx.intArg("max_boxes");
  if (maxBoxes < 0) ctx.fail("max_boxes must not be negative");
  const bool perClass = ctx.boolArg("per_class_suppression", false);
  auto boxAt = [&](int64_t b, int64_t i, int q) { return boxes->floatAt(older ? (b * B + i) * 4 + q : (b * 4 + q) * B + i); };
  auto scoreAt = [&](int64_t b, int64_t i, int64_t k) { return scores->floatAt(older ? (b * B + i) * K + k : (b * K + k) * B + i); };
  Tensor outBoxes = Tensor::floats(floatResultType(ctx, *boxes), older ? Shape{n, maxBoxes, 4} : Shape{n, 4, maxBoxes});
  Tensor outScores = Tensor::floats(floatResultType(ctx, *scores), older ? Shape{n, maxBoxes, K} : Shape{n, K, maxBoxes});
  Tensor outIdx = Tensor::ints(ScalarType::Int32, {n, maxBoxes});
  Tensor count = Tensor::ints(ScalarType::Int32, {n});
  std::fill(outIdx.i.begin(), outIdx.i.end(), -1);
  for (int64_t b = 0; b < n; ++b) {
    std::vector<float> best(B, -INFINITY);
    std::vector<int64_t> cls(B, 0);
    std::vector<std::array<float, 4>> geo(B);
    for (int64_t i = 0; i < B; ++i) {
      for (int q = 0; q < 4; ++q) geo[i][q] = boxAt(b, i, q);
      for (int64_t k = 0; k < K; ++k)
        if (scoreAt(b, i, k) > best[i]) best[i] = scoreAt(b, i, k), cls[i] = k;
    }
    std::vector<int64_t> order(B);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t c) { return best[a] > best[c]; });
    std::vector<int64_t> kept;
    for (int64_t i : order) {
      if (static_cast<int64_t>(kept.size()) >= maxBoxes) break;
      if (older && !(best[i] > scoreThreshold)) continue;
      bool keep = true;
      for (int64_t j : kept)
        if ((!perClass || cls[j] == cls[i]) && iou(geo[i].data(), geo[j].data()) > iouThreshold) keep = false;
      if (keep) kept.push_back(i);
    }
    for (size_t s = 0; s < kept.size(); ++s) {
      const int64_t i = kept[s];
      outIdx.i[b * maxBoxes + s] = static_cast<int32_t>(i);
      for (int q = 0; q < 4; ++q) outBoxes.f[older ? (b * maxBoxes + s) * 4 + q : (b * 4 + q) * maxBoxes + s] = geo[i][q];
      for (int64_t k = 0; k < K; ++k)
        outScores.f[older ? (b * maxBoxes + s) * K + k : (b * K + k) * maxBoxes + s] = scoreAt(b, i, k);
    }
    count.i[b] = static_cast<int32_t>(kept.size());
  }
  std::vector<Tensor> out;
  out.push_back(std::move(outBoxes));
  out.push_back(std::move(outScores));
  out.push_back(std::move(outIdx));
  if (older) out.push_back(std::move(count));
  return out;
}

}  // namespace

void registerImageOps(std::map<std::string, OpFn>& t) {
  t["upsample_nearest_neighbor"] = opUpsampleNearest;
  t["upsample_bilinear"] = opUpsampleBilinear;
  t["resize_nearest_neighbor"] = opResizeNearest;
  t["resize_bilinear"] = opResizeBilinear;
  t["resize"] = opResize;
  t["crop"] = opCrop;
  t["crop_resize"] = opCropResize;
  t["resample"] = opResample;
  t["affine"] = opAffine;
  t["non_maximum_suppression"] = opNms;
}

}  // namespace coreml::rt
