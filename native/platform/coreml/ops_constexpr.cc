// Weight decompression ops (evaluated once at load: their inputs are constants), and the
// activation quantize / dequantize.

#include <algorithm>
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
  return results(std::move(r));
}

std::vector<Tensor> opConstexprCast(OpContext& ctx) {
  TensorPtr src = ctx.in("source_val");
  ScalarType t;
  const std::string name = ctx.stringArg("output_dtype", "fp32");
  if (!mil::parseScalarType(name, &t)) ctx.fail("unknown output_dtype '" + name + "'");
  Tensor r = *src;
  conformTo(r, t);
  return results(std::move(r));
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
  return results(std::move(r));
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

// A palettized table lut [*G, P, V] over indices of `shape`: each of the first dims of the
// table divides the matching indices dim; an index expands into V values that lie
// consecutively along vector_axis of the output.
class Palette {
 public:
  Palette(const OpContext& ctx, const Shape& shape, const Tensor& lut) : ctx_(ctx), shape_(shape), out_(shape) {
    const int64_t R = static_cast<int64_t>(shape.size());
    if (lut.rank() != R + 2) ctx.fail("lut must have rank " + std::to_string(R + 2));
    P_ = lut.shape[R];
    V_ = lut.shape[R + 1];
    groups_.assign(lut.shape.begin(), lut.shape.begin() + R);
    for (int64_t d = 0; d < R; ++d)
      if (groups_[d] <= 0 || shape[d] % groups_[d] != 0) ctx.fail("lut groups do not divide the indices");
    if (V_ > 1) {
      vaxis_ = normalizeAxis(ctx.intArg("vector_axis"), R, ctx);
      out_[vaxis_] *= V_;
    }
    inStrides_ = contiguousStrides(shape_);
    outStrides_ = contiguousStrides(out_);
  }

  const Shape& outShape() const { return out_; }

  // Calls put(output offset, lut offset) for the values of palette entry `id` at position k.
  template <typename Put>
  void expand(int64_t k, int64_t id, Put put) const {
    if (id < 0 || id >= P_) ctx_.fail("palette index out of range");
    const int64_t table = blockIndex(shape_, groups_, k);
    int64_t dst = 0;
    for (size_t d = 0; d < shape_.size(); ++d) {
      const int64_t coord = (k / inStrides_[d]) % shape_[d];
      dst += (static_cast<int64_t>(d) == vaxis_ && V_ > 1 ? coord * V_ : coord) * outStrides_[d];
    }
    for (int64_t v = 0; v < V_; ++v) put(dst + v * (V_ > 1 ? outStrides_[vaxis_] : 0), (table * P_ + id) * V_ + v);
  }

 private:
  const OpContext& ctx_;
  Shape shape_, out_, groups_;
  std::vector<int64_t> inStrides_, outStrides_;
  int64_t P_ = 0, V_ = 1, vaxis_ = 0;
};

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
    return results(std::move(r));
  }
  // Newer form: unpacked index tensor, lut [*G, 2^n, V].
  const Palette palette(ctx, indices->shape, *lut);
  Tensor r = Tensor::like(lut->dtype, palette.outShape());
  for (int64_t k = 0; k < indices->size(); ++k) {
    palette.expand(k, indices->intAt(k), [&](int64_t o, int64_t src) {
      if (r.isFloat()) r.f[o] = lut->f[src];
      else r.i[o] = lut->i[src];
    });
  }
  return results(std::move(r));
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
  return results(std::move(r));
}

// Positions of the set bits of a mask, row-major.
std::vector<int64_t> setPositions(const Tensor& mask) {
  std::vector<int64_t> out;
  for (int64_t k = 0; k < mask.size(); ++k)
    if (mask.intAt(k) != 0) out.push_back(k);
  return out;
}

// Palettizes only the non-zero entries of a sparse tensor; a vector table repeats every mask
// bit along vector_axis.
std::vector<Tensor> opLutToSparse(OpContext& ctx) {
  TensorPtr mask = ctx.in("indices_mask"), data = ctx.in("indices_nonzero_data"), lut = ctx.in("lut");
  const Palette palette(ctx, mask->shape, *lut);
  const std::vector<int64_t> positions = setPositions(*mask);
  if (static_cast<int64_t>(positions.size()) != data->size()) ctx.fail("one value per set mask bit expected");
  Tensor outMask = Tensor::ints(mask->dtype, palette.outShape());
  std::vector<float> valueAt(static_cast<size_t>(shapeSize(palette.outShape())), 0.0f);
  for (size_t k = 0; k < positions.size(); ++k) {
    palette.expand(positions[k], data->intAt(static_cast<int64_t>(k)), [&](int64_t o, int64_t src) {
      outMask.i[o] = 1;
      valueAt[o] = lut->floatAt(src);
    });
  }
  const std::vector<int64_t> outPositions = setPositions(outMask);
  Tensor values = Tensor::like(lut->dtype, {static_cast<int64_t>(outPositions.size())});
  for (size_t k = 0; k < outPositions.size(); ++k) {
    if (values.isFloat()) values.f[k] = valueAt[outPositions[k]];
    else values.i[k] = static_cast<int32_t>(valueAt[outPositions[k]]);
  }
  return results(std::move(outMask), std::move(values));
}

// Dequantizes the non-zero entries of a sparse tensor with the scale/offset block of each
// entry's dense position.
std::vector<Tensor> opSparseBlockwiseShiftScale(OpContext& ctx) {
  TensorPtr mask = ctx.in("data_mask"), data = ctx.in("nonzero_data"), scale = ctx.in("scale");
  TensorPtr offset = ctx.opt("offset");
  if (scale->rank() != mask->rank()) ctx.fail("scale must have the rank of the mask");
  for (int64_t d = 0; d < mask->rank(); ++d)
    if (scale->shape[d] <= 0 || mask->shape[d] % scale->shape[d] != 0) ctx.fail("scale shape does not divide the mask");
  if (offset && offset->shape != scale->shape) ctx.fail("offset must have the shape of scale");
  const std::vector<int64_t> positions = setPositions(*mask);
  if (static_cast<int64_t>(positions.size()) != data->size()) ctx.fail("one value per set mask bit expected");
  Tensor values = Tensor::floats(floatOut(ctx, *scale), {data->size()});
  for (size_t k = 0; k < positions.size(); ++k) {
    const int64_t b = blockIndex(mask->shape, scale->shape, positions[k]);
    values.f[k] = scale->floatAt(b) * (data->floatAt(static_cast<int64_t>(k)) - (offset ? offset->floatAt(b) : 0.0f));
  }
  return results(*mask, std::move(values));
}

// Per-tensor or per-channel (along `axis`) scale and zero point of quantize / dequantize.
struct ChannelParams {
  TensorPtr scale, zeroPoint;
  int64_t dim = 1, inner = 1;

  ChannelParams(const OpContext& ctx, const Tensor& x) : scale(ctx.in("scale")), zeroPoint(ctx.opt("zero_point")) {
    const bool vector = scale->size() != 1 || (zeroPoint && zeroPoint->size() != 1);
    if (vector) {
      if (!ctx.has("axis")) ctx.fail("per-channel scale or zero_point needs an axis");
      const int64_t axis = normalizeAxis(ctx.intArg("axis"), x.rank(), ctx);
      dim = x.shape[axis];
      inner = shapeSize(Shape(x.shape.begin() + axis + 1, x.shape.end()));
    }
    if ((scale->size() != 1 && scale->size() != dim) || (zeroPoint && zeroPoint->size() != 1 && zeroPoint->size() != dim))
      ctx.fail("scale and zero_point must be scalars or have one value per channel");
  }
  int64_t channel(int64_t k) const { return (k / std::max<int64_t>(inner, 1)) % std::max<int64_t>(dim, 1); }
  float scaleAt(int64_t c) const { return scale->floatAt(scale->size() == 1 ? 0 : c); }
  float zeroAt(int64_t c) const { return zeroPoint ? zeroPoint->floatAt(zeroPoint->size() == 1 ? 0 : c) : 0.0f; }
};

std::vector<Tensor> opDequantize(OpContext& ctx) {
  TensorPtr in = ctx.in("input");
  ChannelParams p(ctx, *in);
  Tensor r = Tensor::floats(floatOut(ctx, *p.scale), in->shape);
  for (int64_t k = 0; k < in->size(); ++k) {
    const int64_t c = p.channel(k);
    r.f[k] = (in->floatAt(k) - p.zeroAt(c)) * p.scaleAt(c);
  }
  return results(std::move(r));
}

std::vector<Tensor> opQuantize(OpContext& ctx) {
  TensorPtr in = ctx.in("input");
  if (!in->isFloat()) ctx.fail("input must be a float tensor");
  ChannelParams p(ctx, *in);
  const std::string name = ctx.stringArg("output_dtype", "uint8");
  if (name != "uint8" && name != "int8") ctx.fail("output_dtype must be uint8 or int8");
  const double lo = name == "uint8" ? 0 : -128, hi = name == "uint8" ? 255 : 127;
  Tensor r = Tensor::ints(name == "uint8" ? ScalarType::UInt8 : ScalarType::Int8, in->shape);
  for (int64_t k = 0; k < in->size(); ++k) {
    const int64_t c = p.channel(k);
    const double s = p.scaleAt(c);
    if (s == 0) ctx.fail("scale must not be zero");
    // Round half to even (the default floating-point rounding mode).
    const double q = std::nearbyint(static_cast<double>(in->f[k]) / s) + p.zeroAt(c);
    r.i[k] = static_cast<int32_t>(std::isnan(q) ? 0 : std::clamp(q, lo, hi));
  }
  return results(std::move(r));
}

}  // namespace

void registerConstexprOps(std::map<std::string, OpFn>& t) {
  t["constexpr_affine_dequantize"] = opAffineDequantize;
  t["constexpr_cast"] = opConstexprCast;
  t["constexpr_blockwise_shift_scale"] = opBlockwiseShiftScale;
  t["constexpr_lut_to_dense"] = opLutToDense;
  t["constexpr_sparse_to_dense"] = opSparseToDense;
  t["constexpr_lut_to_sparse"] = opLutToSparse;
  t["constexpr_sparse_blockwise_shift_scale"] = opSparseBlockwiseShiftScale;
  t["dequantize"] = opDequantize;
  t["quantize"] = opQuantize;
}

}  // namespace coreml::rt
