// Weight decompression ops (evaluated once at load: their inputs are constants).

#include <cmath>

#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

ScalarType floatOut(const OpContext& ctx, const Tensor& scale) {
  ScalarType t = ctx.outType();
  if (mil::isFloatType(t)) return t;
  return scale.isFloat() ? scale.dtype : ScalarType::Fp32;
}

std::vector<Tensor> opAffineDequantize(OpContext& ctx) {
  TensorPtr q = ctx.in("quantized_data"), scale = ctx.in("scale"), zp = ctx.in("zero_point");
  const int64_t axis = q->rank() ? normalizeAxis(ctx.intArg("axis", 0), q->rank(), ctx) : 0;
  const int64_t dim = q->rank() ? q->shape[axis] : 1;
  if ((scale->size() != 1 && scale->size() != dim) || (zp->size() != 1 && zp->size() != dim))
    ctx.fail("scale and zero_point must be scalars or have one value per channel");
  const int64_t inner = q->rank() ? shapeSize(Shape(q->shape.begin() + axis + 1, q->shape.end())) : 1;
  Tensor r = Tensor::floats(floatOut(ctx, *scale), q->shape);
  for (int64_t k = 0; k < q->size(); ++k) {
    const int64_t c = (k / std::max<int64_t>(inner, 1)) % std::max<int64_t>(dim, 1);
    const float s = scale->floatAt(scale->size() == 1 ? 0 : c), z = zp->floatAt(zp->size() == 1 ? 0 : c);
    r.f[k] = (q->floatAt(k) - z) * s;
  }
  return {std::move(r)};
}

std::vector<Tensor> opConstexprCast(OpContext& ctx) {
  TensorPtr src = ctx.in("source_val");
  ScalarType t;
  const std::string name = ctx.stringArg("output_dtype", "fp32");
  if (!mil::parseScalarType(name, &t)) ctx.fail("unknown output_dtype '" + name + "'");
  Tensor r = *src;
  conformTo(r, t);
  return {std::move(r)};
}

// Per-dim block mapping for blockwise / palettized tables.
int64_t blockIndex(const Shape& dataShape, const Shape& tableShape, int64_t k) {
  int64_t idx = 0, rem = k, mul = 1;
  for (size_t d = dataShape.size(); d-- > 0;) {
    const int64_t coord = rem % dataShape[d];
    rem /= dataShape[d];
    const int64_t block = dataShape[d] / tableShape[d];
    idx += (coord / block) * mul;
    mul *= tableShape[d];
  }
  return idx;
}

std::vector<Tensor> opBlockwiseShiftScale(OpContext& ctx) {
  TensorPtr data = ctx.in("data"), scale = ctx.in("scale");
  TensorPtr offset = ctx.opt("offset");
  if (scale->rank() != data->rank()) ctx.fail("scale must have the rank of data");
  for (int64_t d = 0; d < data->rank(); ++d)
    if (scale->shape[d] <= 0 || data->shape[d] % scale->shape[d] != 0) ctx.fail("scale shape does not divide data");
  if (offset && offset->shape != scale->shape) ctx.fail("offset must have the shape of scale");
  Tensor r = Tensor::floats(floatOut(ctx, *scale), data->shape);
  for (int64_t k = 0; k < data->size(); ++k) {
    const int64_t b = blockIndex(data->shape, scale->shape, k);
    r.f[k] = scale->floatAt(b) * (data->floatAt(k) - (offset ? offset->floatAt(b) : 0.0f));
  }
  return {std::move(r)};
}

std::vector<uint32_t> unpackBits(const Tensor& packed, int bits, int64_t count, const OpContext& ctx) {
  if ((static_cast<int64_t>(packed.size()) * 8) < count * bits) ctx.fail("packed data too short");
  std::vector<uint32_t> out(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    uint32_t v = 0;
    for (int b = 0; b < bits; ++b) {
      const int64_t pos = k * bits + b;
      v |= static_cast<uint32_t>((packed.i[pos / 8] >> (pos % 8)) & 1) << b;
    }
    out[k] = v;
  }
  return out;
}

std::vector<Tensor> opLutToDense(OpContext& ctx) {
  TensorPtr indices = ctx.in("indices"), lut = ctx.in("lut");
  if (ctx.has("shape")) {
    // Older form: packed uint8 indices, flat lut, explicit shape.
    Shape shape = ctx.intsArg("shape");
    const int64_t n = shapeSize(shape), size = lut->size();
    int bits = 0;
    while ((int64_t{1} << bits) < size) ++bits;
    if ((int64_t{1} << bits) != size || bits == 0 || bits > 8) ctx.fail("lut size must be a power of two up to 256");
    std::vector<uint32_t> idx = unpackBits(*indices, bits, n, ctx);
    Tensor r = Tensor::like(lut->dtype, shape);
    for (int64_t k = 0; k < n; ++k) {
      if (r.isFloat()) r.f[k] = lut->f[idx[k]];
      else r.i[k] = lut->i[idx[k]];
    }
    return {std::move(r)};
  }
  // Newer form: unpacked index tensor, lut [*G, 2^n, V].
  const int64_t R = indices->rank();
  if (lut->rank() != R + 2) ctx.fail("lut must have rank indices + 2");
  const int64_t P = lut->shape[R], V = lut->shape[R + 1];
  Shape groups(lut->shape.begin(), lut->shape.begin() + R);
  for (int64_t d = 0; d < R; ++d)
    if (groups[d] <= 0 || indices->shape[d] % groups[d] != 0) ctx.fail("lut groups do not divide indices");
  int64_t vaxis = 0;
  Shape out = indices->shape;
  if (V > 1) {
    vaxis = normalizeAxis(ctx.intArg("vector_axis"), R, ctx);
    out[vaxis] *= V;
  }
  Tensor r = Tensor::like(lut->dtype, out);
  const auto os = contiguousStrides(out);
  const auto is = contiguousStrides(indices->shape);
  for (int64_t k = 0; k < indices->size(); ++k) {
    const int64_t id = indices->intAt(k);
    if (id < 0 || id >= P) ctx.fail("palette index out of range");
    const int64_t table = blockIndex(indices->shape, groups, k);
    int64_t dst = 0, rem = k;
    for (int64_t d = 0; d < R; ++d) {
      const int64_t coord = rem / is[d];
      rem %= is[d];
      dst += (d == vaxis && V > 1 ? coord * V : coord) * os[d];
    }
    for (int64_t v = 0; v < V; ++v) {
      const int64_t src = (table * P + id) * V + v;
      const int64_t o = dst + v * os[vaxis];
      if (r.isFloat()) r.f[o] = lut->f[src];
      else r.i[o] = lut->i[src];
    }
  }
  return {std::move(r)};
}

std::vector<Tensor> opSparseToDense(OpContext& ctx) {
  TensorPtr data = ctx.in("nonzero_data"), mask = ctx.in("mask");
  Shape shape;
  std::vector<uint32_t> bits;
  if (ctx.has("shape")) {
    shape = ctx.intsArg("shape");
    bits = unpackBits(*mask, 1, shapeSize(shape), ctx);
  } else {
    shape = mask->shape;
    bits.resize(static_cast<size_t>(mask->size()));
    for (int64_t k = 0; k < mask->size(); ++k) bits[k] = mask->i[k] != 0;
  }
  Tensor r = Tensor::like(data->dtype, shape);
  int64_t next = 0;
  for (size_t k = 0; k < bits.size(); ++k) {
    if (!bits[k]) continue;
    if (next >= data->size()) ctx.fail("mask has more set bits than values");
    if (r.isFloat()) r.f[k] = data->f[next];
    else r.i[k] = data->i[next];
    ++next;
  }
  return {std::move(r)};
}

}  // namespace

void registerConstexprOps(std::map<std::string, OpFn>& t) {
  t["constexpr_affine_dequantize"] = opAffineDequantize;
  t["constexpr_cast"] = opConstexprCast;
  t["constexpr_blockwise_shift_scale"] = opBlockwiseShiftScale;
  t["constexpr_lut_to_dense"] = opLutToDense;
  t["constexpr_sparse_to_dense"] = opSparseToDense;
  t["dequantize"] = [](OpContext& ctx) {
    TensorPtr in = ctx.in("input");
    Tensor scale = *ctx.in("scale");
    TensorPtr zp = ctx.opt("zero_point");
    const int64_t axis = ctx.has("axis") ? normalizeAxis(ctx.intArg("axis"), in->rank(), ctx) : 0;
    const int64_t dim = in->rank() ? in->shape[axis] : 1;
    const int64_t inner = in->rank() ? shapeSize(Shape(in->shape.begin() + axis + 1, in->shape.end())) : 1;
    if ((scale.size() != 1 && scale.size() != dim) || (zp && zp->size() != 1 && zp->size() != dim))
      ctx.fail("scale and zero_point must be scalars or have one value per channel");
    Tensor r = Tensor::floats(floatOut(ctx, scale), in->shape);
    for (int64_t k = 0; k < in->size(); ++k) {
      const int64_t c = (k / std::max<int64_t>(inner, 1)) % std::max<int64_t>(dim, 1);
      const float s = scale.floatAt(scale.size() == 1 ? 0 : c);
      const float z = zp ? zp->floatAt(zp->size() == 1 ? 0 : c) : 0.0f;
      r.f[k] = (in->floatAt(k) - z) * s;
    }
    return std::vector<Tensor>{std::move(r)};
  };
}

}  // namespace coreml::rt
