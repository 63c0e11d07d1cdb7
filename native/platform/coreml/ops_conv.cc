// conv, conv_transpose and pooling over 1 to 3 spatial dimensions.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/coreml/compute.h"
#include "platform/coreml/fourier_basis.h"
#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// Floats per piece when copies (column rows, bias rows) are spread over threads.
constexpr int64_t kCopyGrain = 1 << 15;
// Floats of one block of im2col columns at one thread (about a quarter of a core's L2 cache),
// and the least multiply-adds of a block's product, so that every block is a large product for
// OpenBLAS (it takes products of up to 10^6 to separate small-matrix kernels).
constexpr int64_t kColumnBlockFloats = int64_t{1} << 17;
constexpr int64_t kLeastBlockMacs = int64_t{1} << 22;

struct Geometry {
  int64_t spatial = 0;
  Shape in, kernel, stride, dilation, padBefore, padAfter, out;
};

// Pads for one spatial layout; `effKernel` already includes dilation.
void computePads(OpContext& ctx, Geometry& g, const std::string& padType, bool ceilMode) {
  const int64_t S = g.spatial;
  g.padBefore.assign(S, 0);
  g.padAfter.assign(S, 0);
  g.out.assign(S, 0);
  std::vector<int64_t> custom = ctx.intsArg("pad", std::vector<int64_t>(2 * S, 0));
  for (int64_t i = 0; i < S; ++i) {
    const int64_t keff = (g.kernel[i] - 1) * g.dilation[i] + 1;
    if (padType == "valid") {
    } else if (padType == "custom") {
      if (static_cast<int64_t>(custom.size()) != 2 * S) ctx.fail("pad must have 2 values per spatial dim");
      g.padBefore[i] = custom[2 * i];
      g.padAfter[i] = custom[2 * i + 1];
      if (g.padBefore[i] < 0 || g.padAfter[i] < 0) ctx.fail("negative padding");
    } else if (padType == "same" || padType == "same_lower") {
      const int64_t outSize = (g.in[i] + g.stride[i] - 1) / g.stride[i];
      const int64_t total = std::max<int64_t>(0, (outSize - 1) * g.stride[i] + keff - g.in[i]);
      g.padBefore[i] = padType == "same" ? total / 2 : (total + 1) / 2;
      g.padAfter[i] = total - g.padBefore[i];
    } else {
      ctx.fail("unknown pad_type '" + padType + "'");
    }
    const int64_t span = g.in[i] + g.padBefore[i] + g.padAfter[i] - keff;
    if (span < 0) ctx.fail("kernel larger than the padded input");
    if (ceilMode) {
      int64_t o = (span + g.stride[i] - 1) / g.stride[i] + 1;
      if ((o - 1) * g.stride[i] >= g.in[i] + g.padBefore[i] && g.padBefore[i] + g.padAfter[i] > 0) --o;
      g.out[i] = o;
    } else {
      g.out[i] = span / g.stride[i] + 1;
    }
  }
}

Geometry geometry(OpContext& ctx, const Tensor& x, const Shape& kernel, bool pooling) {
  Geometry g;
  if (x.rank() < 3 || x.rank() > 5) ctx.fail("x must be [N, C, spatial...] with 1 to 3 spatial dims");
  g.spatial = x.rank() - 2;
  g.in.assign(x.shape.begin() + 2, x.shape.end());
  g.kernel = kernel;
  if (static_cast<int64_t>(kernel.size()) != g.spatial) ctx.fail("kernel rank does not match x");
  g.stride = ctx.intsArg("strides", Shape(g.spatial, 1));
  g.dilation = pooling ? Shape(g.spatial, 1) : ctx.intsArg("dilations", Shape(g.spatial, 1));
  if (static_cast<int64_t>(g.stride.size()) != g.spatial || static_cast<int64_t>(g.dilation.size()) != g.spatial)
    ctx.fail("strides/dilations must have one value per spatial dim");
  for (int64_t i = 0; i < g.spatial; ++i) {
    if (g.stride[i] < 1 || g.dilation[i] < 1 || g.kernel[i] < 1) ctx.fail("strides, dilations and kernel must be >= 1");
  }
  return g;
}

std::vector<float> asFloats(const Tensor& t) {
  return t.isFloat() ? std::vector<float>(t.f.begin(), t.f.end()) : std::vector<float>(t.i.begin(), t.i.end());
}

// Rows [rowBegin, rowEnd) of the column matrix of a group's input planes: row (c, ka, kb, kc)
// holds, for every output position, the input value under that kernel tap (zero in the
// padding). Each output row's in-range span is one contiguous copy at stride 1. Rows are
// independent, so ranges of them can be laid out side by side.
// Only output lines (positions along the last axis at fixed outer coordinates) [lineBegin,
// lineEnd) are laid out, a row then holding (lineEnd - lineBegin) lines.
void im2colRows(const float* src, int64_t rowBegin, int64_t rowEnd, const int64_t in3[3], const int64_t k3[3],
                const int64_t o3[3], const int64_t s3[3], const int64_t d3[3], const int64_t p3[3], int64_t lineBegin,
                int64_t lineEnd, float* cols) {
  const int64_t inPlane = in3[0] * in3[1] * in3[2], oProd = (lineEnd - lineBegin) * o3[2], kProd = k3[0] * k3[1] * k3[2];
  for (int64_t rowIndex = rowBegin; rowIndex < rowEnd; ++rowIndex) {
    const int64_t c = rowIndex / kProd, tap = rowIndex % kProd;
    const int64_t ka = tap / (k3[1] * k3[2]), kb = tap / k3[2] % k3[1], kc = tap % k3[2];
    const float* plane = src + c * inPlane;
    float* col = cols + rowIndex * oProd;
    // Output columns oc whose input column oc * s + kc * d - p lies inside [0, in).
    const int64_t shift = kc * d3[2] - p3[2];
    const int64_t lo = std::min(o3[2], shift >= 0 ? 0 : (-shift + s3[2] - 1) / s3[2]);
    const int64_t hi = std::max(lo, std::min(o3[2], in3[2] - shift <= 0 ? 0 : (in3[2] - shift - 1) / s3[2] + 1));
    for (int64_t line = lineBegin; line < lineEnd; ++line) {
      const int64_t oa = line / o3[1], ob = line % o3[1];
      const int64_t ia = oa * s3[0] + ka * d3[0] - p3[0];
      const int64_t ib = ob * s3[1] + kb * d3[1] - p3[1];
      float* dst = col + (line - lineBegin) * o3[2];
      if (ia < 0 || ia >= in3[0] || ib < 0 || ib >= in3[1]) {
        std::fill(dst, dst + o3[2], 0.0f);
        continue;
      }
      const float* row = plane + (ia * in3[1] + ib) * in3[2];
      std::fill(dst, dst + lo, 0.0f);
      if (s3[2] == 1) {
        std::copy(row + lo + shift, row + hi + shift, dst + lo);
      } else {
        for (int64_t oc = lo; oc < hi; ++oc) dst[oc] = row[oc * s3[2] + shift];
      }
      std::fill(dst + hi, dst + o3[2], 0.0f);
    }
  }
}

// What a convolution keeps of its constant weight: the Fourier basis it holds (a one-channel
// 1-D convolution), else the weight packed for the product kernel, one per group (neither when
// the weight is not worth packing). Made for one number of groups.
struct ConvPlan {
  int64_t groups = 0;
  std::optional<SpectrumConv> spectrum;
  std::vector<PackedWeights> packed;
};

// The plan for a weight [Cout, Cin / groups, kernel...] at `groups` (a divisor of Cout).
std::shared_ptr<ConvPlan> makeConvPlan(const Tensor& w, int64_t groups) {
  std::vector<float> wf;
  const float* W = w.isFloat() ? w.f.data() : (wf = asFloats(w)).data();
  const int64_t Cout = w.shape[0], CinG = w.shape[1], CoutG = Cout / groups;
  int64_t kProd = 1;
  for (size_t d = 2; d < w.shape.size(); ++d) kProd *= w.shape[d];
  auto p = std::make_shared<ConvPlan>();
  p->groups = groups;
  if (std::optional<FourierBasis> basis; groups == 1 && CinG == 1 && w.rank() == 3 && (basis = findFourierBasis(W, Cout, kProd))) {
    p->spectrum.emplace(std::move(*basis));
  } else if (worthPacking(CoutG, CinG * kProd)) {
    for (int64_t gi = 0; gi < groups; ++gi) p->packed.emplace_back(W + gi * CoutG * CinG * kProd, CoutG, CinG * kProd, CinG * kProd);
  }
  return p;
}

// Output positions of a convolution, numbered over all batch entries of a group (n, then the
// output coordinates): what unfolding needs of one, without divisions per element.
struct ConvPositions {
  int64_t in3[3], k3[3], o3[3], s3[3], d3[3], p3[3];
  int64_t inPlane, oProd, kProd, depth;
  // Per depth row (c, ka, kb, kc): its offset into the group's input planes.
  std::vector<int64_t> tapOffset;

  void prepare(int64_t channels) {
    inPlane = in3[0] * in3[1] * in3[2];
    oProd = o3[0] * o3[1] * o3[2];
    kProd = k3[0] * k3[1] * k3[2];
    depth = channels * kProd;
    tapOffset.resize(static_cast<size_t>(depth));
    size_t k = 0;
    for (int64_t c = 0; c < channels; ++c)
      for (int64_t ka = 0; ka < k3[0]; ++ka)
        for (int64_t kb = 0; kb < k3[1]; ++kb)
          for (int64_t kc = 0; kc < k3[2]; ++kc) tapOffset[k++] = c * inPlane + (ka * d3[0] * in3[1] + kb * d3[1]) * in3[2] + kc * d3[2];
  }
};

#if defined(__x86_64__) || defined(__i386__)
// Taps of a 1-D kernel the short-line unfolding takes.
constexpr int64_t kShortLineTaps = 8;

// A 1-D convolution over lines of a few floats (a voice-activity chunk's windows of four frames):
// the lines that a panel's positions read, one per batch entry and sixteen floats in all, go side
// by side into one register per channel, and each tap's six values come out of it in one permute
// (zeros for taps in the padding and rows past `count`). False when the lines do not fit.
__attribute__((target("avx512f"))) bool unfoldShortLines(const ConvPositions& g, const float* planes, int64_t entryStride,
                                                         int64_t begin, int64_t count, float* out) {
  constexpr int64_t kRows = kernel::kMr;
  const int64_t L = g.in3[2], taps = g.k3[2];
  if (g.in3[0] != 1 || g.in3[1] != 1 || g.k3[0] != 1 || g.k3[1] != 1 || taps > kShortLineTaps || L > 16) return false;
  const int64_t first = begin / g.oProd, entries = (begin + count - 1) / g.oProd - first + 1;
  if (entries * L > 16) return false;
  alignas(64) int32_t idx[kShortLineTaps][16] = {};
  __mmask16 keep[kShortLineTaps] = {};
  for (int64_t ii = 0; ii < count; ++ii) {
    const int64_t e = (begin + ii) / g.oProd - first, oc = (begin + ii) % g.oProd;
    for (int64_t kc = 0; kc < taps; ++kc) {
      const int64_t at = oc * g.s3[2] + kc * g.d3[2] - g.p3[2];
      if (at < 0 || at >= L) continue;
      idx[kc][ii] = static_cast<int32_t>(e * L + at);
      keep[kc] = static_cast<__mmask16>(keep[kc] | (1u << ii));
    }
  }
  __m512i index[kShortLineTaps];
  for (int64_t kc = 0; kc < taps; ++kc) index[kc] = _mm512_load_si512(idx[kc]);
  // Entry e's line is loaded into lanes [0, L) and moved up to lanes [e L, e L + L).
  const __mmask16 line = static_cast<__mmask16>((1u << L) - 1), row = static_cast<__mmask16>((1u << kRows) - 1);
  __m512i up[16];
  __mmask16 upLanes[16];
  for (int64_t e = 1; e < entries; ++e) {
    alignas(64) int32_t lane[16];
    for (int64_t j = 0; j < 16; ++j) lane[j] = static_cast<int32_t>((j - e * L) & 15);
    up[e] = _mm512_load_si512(lane);
    upLanes[e] = static_cast<__mmask16>(line << (e * L));
  }
  const int64_t channels = g.depth / taps;
  const float* from = planes + first * entryStride;
  for (int64_t c = 0; c < channels; ++c, from += g.inPlane) {
    __m512 lines = _mm512_maskz_loadu_ps(line, from);
    for (int64_t e = 1; e < entries; ++e)
      lines = _mm512_mask_permutexvar_ps(lines, upLanes[e], up[e], _mm512_maskz_loadu_ps(line, from + e * entryStride));
    for (int64_t kc = 0; kc < taps; ++kc, out += kRows)
      _mm512_mask_storeu_ps(out, row, _mm512_maskz_permutexvar_ps(keep[kc], index[kc], lines));
  }
  return true;
}
#endif

// Positions [begin, begin + count) of a group (count <= 6) unfolded as one packed A panel of
// the product kernel: for each depth row, the six positions' input values, zeros in the padding
// and past the last position. `planes` is the group's input of batch entry 0; entries follow at
// `entryStride` floats; `zeros` holds a group's planes of zeros, read for taps in the padding.
void unfoldPanel(const ConvPositions& g, const float* planes, int64_t entryStride, int64_t begin, int64_t count,
                 const float* zeros, float* out) {
  constexpr int64_t kRows = kernel::kMr;
#if defined(__x86_64__) || defined(__i386__)
  if (kernel::productLanes() == 16 && unfoldShortLines(g, planes, entryStride, begin, count, out)) return;
#endif
  int64_t ia[kRows] = {}, ib[kRows] = {}, ic[kRows] = {}, origin[kRows] = {};
  int64_t n = begin / g.oProd, rest = begin % g.oProd;
  int64_t oa = rest / (g.o3[1] * g.o3[2]), ob = rest / g.o3[2] % g.o3[1], oc = rest % g.o3[2];
  for (int64_t ii = 0; ii < count; ++ii) {
    ia[ii] = oa * g.s3[0] - g.p3[0];
    ib[ii] = ob * g.s3[1] - g.p3[1];
    ic[ii] = oc * g.s3[2] - g.p3[2];
    origin[ii] = n * entryStride + (ia[ii] * g.in3[1] + ib[ii]) * g.in3[2] + ic[ii];
    if (++oc == g.o3[2]) {
      oc = 0;
      if (++ob == g.o3[1]) {
        ob = 0;
        if (++oa == g.o3[0]) oa = 0, ++n;
      }
    }
  }
  auto in = [](int64_t v, int64_t size) { return static_cast<uint64_t>(v) < static_cast<uint64_t>(size); };
  // Six positions side by side on one line at stride 1, every tap of each inside the input: a
  // depth row is six floats in a row of the input.
  bool inRow = count == kRows && g.s3[2] == 1;
  for (int64_t ii = 1; inRow && ii < kRows; ++ii) inRow = origin[ii] == origin[0] + ii && ic[ii] == ic[0] + ii && ia[ii] == ia[0] && ib[ii] == ib[0];
  if (inRow) {
    bool inside = true;
    for (int64_t ka = 0; ka < g.k3[0]; ++ka) inside = inside && in(ia[0] + ka * g.d3[0], g.in3[0]);
    for (int64_t kb = 0; kb < g.k3[1]; ++kb) inside = inside && in(ib[0] + kb * g.d3[1], g.in3[1]);
    inside = inside && ic[0] >= 0 && ic[kRows - 1] + (g.k3[2] - 1) * g.d3[2] < g.in3[2];
    if (inside) {
      const float* first = planes + origin[0];
      for (int64_t row = 0; row < g.depth; ++row, out += kRows) std::memcpy(out, first + g.tapOffset[row], kRows * sizeof(float));
      return;
    }
  }
  // Where each tap (ka, kb, kc) of each position reads channel 0: in the input, or in the zeros
  // when it lies in the padding (or past the last position). Channel c is c planes further.
  thread_local std::vector<const float*> from;
  from.resize(static_cast<size_t>(g.kProd * kRows));
  int64_t t = 0;
  for (int64_t ka = 0; ka < g.k3[0]; ++ka)
    for (int64_t kb = 0; kb < g.k3[1]; ++kb)
      for (int64_t kc = 0; kc < g.k3[2]; ++kc, ++t)
        for (int64_t ii = 0; ii < kRows; ++ii) {
          const bool inside = ii < count && in(ia[ii] + ka * g.d3[0], g.in3[0]) && in(ib[ii] + kb * g.d3[1], g.in3[1]) &&
                              in(ic[ii] + kc * g.d3[2], g.in3[2]);
          from[static_cast<size_t>(t * kRows + ii)] = inside ? planes + origin[ii] + g.tapOffset[t] : zeros;
        }
  const int64_t channels = g.depth / g.kProd;
  for (int64_t c = 0; c < channels; ++c) {
    const int64_t plane = c * g.inPlane;
    const float* const* source = from.data();
    for (int64_t tap = 0; tap < g.kProd; ++tap, out += kRows, source += kRows)
      for (int64_t ii = 0; ii < kRows; ++ii) out[ii] = source[ii][plane];
  }
}

// Output positions per batch entry from which a convolution against packed weights takes the
// weights as the product's rows and the positions as its columns: the product then writes each
// output channel's row where it lies (no result block to scatter), and the positions unfold as
// runs of an input row, sixteen values a store. Fewer positions (a few frames per entry) keep
// them as rows, where a panel of sixteen would be mostly empty.
constexpr int64_t kWidePositions = 64;
// Floats of one block of unfolded positions (256 KiB: it stays in the second-level cache from
// its unfolding to the product).
constexpr int64_t kWideBlockFloats = int64_t{1} << 16;

// One run of a column group's positions on one output line, for one tap: where it goes in the
// group's row, how long it is, where its first position's input lies (channel 0) and which of
// its positions read inside the input ([lo, hi); none when the tap's line is in the padding).
struct TapRun {
  int64_t at, length, from, lo, hi;
};

// The runs of a column group's positions [c0, c0 + filled) for every tap, tap by tap.
void tapRuns(const ConvPositions& g, int64_t c0, int64_t filled, std::vector<TapRun>& runs) {
  runs.clear();
  for (int64_t ka = 0; ka < g.k3[0]; ++ka)
    for (int64_t kb = 0; kb < g.k3[1]; ++kb)
      for (int64_t kc = 0; kc < g.k3[2]; ++kc)
        for (int64_t j = 0; j < filled;) {
          const int64_t o = c0 + j, oc = o % g.o3[2], line = o / g.o3[2];
          const int64_t length = std::min(filled - j, g.o3[2] - oc);
          const int64_t ia = line / g.o3[1] * g.s3[0] + ka * g.d3[0] - g.p3[0];
          const int64_t ib = line % g.o3[1] * g.s3[1] + kb * g.d3[1] - g.p3[1];
          const int64_t ic = oc * g.s3[2] + kc * g.d3[2] - g.p3[2];
          TapRun run{j, length, (ia * g.in3[1] + ib) * g.in3[2] + ic, 0, 0};
          if (ia >= 0 && ia < g.in3[0] && ib >= 0 && ib < g.in3[1]) {
            // Positions oc + t with 0 <= ic + t * s < in.
            const int64_t s = g.s3[2];
            run.lo = std::min(length, ic >= 0 ? 0 : (-ic + s - 1) / s);
            run.hi = std::max(run.lo, std::min(length, g.in3[2] - ic <= 0 ? 0 : (g.in3[2] - ic - 1) / s + 1));
          }
          runs.push_back(run);
          j += length;
        }
}

#if defined(__x86_64__) || defined(__i386__)
// Channels ahead of the one unfolded whose input lines are asked for.
constexpr int64_t kPrefetchChannels = 6;

// Sixteen floats of a group's row: from the input where `load` says (zero elsewhere), stored
// where `store` says; `to` is the row (tap) and column, `from` the input of channel 0.
struct Chunk16 {
  int64_t to, from;
  __mmask16 load, store;
};

// unfoldColumns at stride 1 with sixteen lanes: every tap's runs cut into masked chunks once
// per column group, then each channel is one pass of loads and stores.
__attribute__((target("avx512f"))) void unfoldColumnsAvx512(const ConvPositions& g, const float* planes, int64_t begin, int64_t count,
                                                           bool prefetch, float* out) {
  using kernel::kNr;
  constexpr int64_t kGroupCols = kernel::kPanelGroup * kNr;
  const int64_t depth = g.depth, channels = depth / g.kProd, panels = (count + kNr - 1) / kNr;
  thread_local std::vector<TapRun> runs;
  thread_local std::vector<Chunk16> chunks;
  for (int64_t c0 = 0; c0 < count; c0 += kGroupCols) {
    const int64_t width = kNr * std::min(kernel::kPanelGroup, panels - c0 / kNr), filled = std::min(width, count - c0);
    tapRuns(g, begin + c0, filled, runs);
    const int64_t perTap = static_cast<int64_t>(runs.size()) / g.kProd;
    chunks.clear();
    for (int64_t t = 0; t < g.kProd; ++t) {
      for (const TapRun* run = runs.data() + t * perTap, *end = run + perTap; run < end; ++run)
        for (int64_t j = 0; j < run->length; j += 16) {
          const int64_t in0 = std::clamp<int64_t>(run->lo - j, 0, 16), in1 = std::clamp<int64_t>(run->hi - j, 0, 16);
          const int64_t n = std::min<int64_t>(16, run->length - j);
          chunks.push_back({t * width + run->at + j, run->from + j, static_cast<__mmask16>(((1u << in1) - 1) & ~((1u << in0) - 1)),
                            static_cast<__mmask16>((1u << n) - 1)});
        }
      // Columns past the last position: zeros.
      for (int64_t j = filled; j < width; j += 16)
        chunks.push_back({t * width + j, 0, 0, static_cast<__mmask16>((1u << std::min<int64_t>(16, width - j)) - 1)});
    }
    float* group = out + c0 * depth;
    // With `prefetch` the first tap's input lines of a channel a few ahead are asked for early: a
    // channel's lines lie a whole plane apart, a stride the processor does not foresee, and come
    // from beyond the second-level cache once a product of large weights has passed.
    const int64_t ahead = prefetch ? std::min<int64_t>(kPrefetchChannels, channels) : 0;
    const size_t firstTap = static_cast<size_t>(std::count_if(chunks.begin(), chunks.end(), [&](const Chunk16& k) { return k.to < width; }));
    for (int64_t c = 0; c < channels; ++c) {
      const float* plane = planes + c * g.inPlane;
      if (ahead && c + ahead < channels)
        for (size_t q = 0; q < firstTap; ++q)
          if (chunks[q].load) _mm_prefetch(reinterpret_cast<const char*>(plane + ahead * g.inPlane + chunks[q].from), _MM_HINT_T0);
      float* rows = group + c * g.kProd * width;
      for (const Chunk16& k : chunks) _mm512_mask_storeu_ps(rows + k.to, k.store, _mm512_maskz_loadu_ps(k.load, plane + k.from));
    }
  }
}
#endif

// Positions [begin, begin + count) of batch entry 0 (begin within one entry's positions)
// unfolded as the product's right operand: groups of kPanelGroup panels of 16 positions
// (kernel::packBGrouped's layout at depth g.depth), zeros in the padding and past the last
// position. `planes` is the group's input of that entry; `prefetch`: its lines are likely not in
// the second-level cache.
void unfoldColumns(const ConvPositions& g, const float* planes, int64_t begin, int64_t count, bool prefetch, float* out) {
  using kernel::kNr;
#if defined(__x86_64__) || defined(__i386__)
  if (g.s3[2] == 1 && kernel::productLanes() == 16) {
    unfoldColumnsAvx512(g, planes, begin, count, prefetch, out);
    return;
  }
#endif
  constexpr int64_t kGroupCols = kernel::kPanelGroup * kNr;
  const int64_t depth = g.depth, channels = depth / g.kProd, panels = (count + kNr - 1) / kNr;
  thread_local std::vector<TapRun> runs;
  for (int64_t c0 = 0; c0 < count; c0 += kGroupCols) {
    const int64_t width = kNr * std::min(kernel::kPanelGroup, panels - c0 / kNr), filled = std::min(width, count - c0);
    tapRuns(g, begin + c0, filled, runs);
    const int64_t perTap = static_cast<int64_t>(runs.size()) / g.kProd;
    float* group = out + c0 * depth;
    for (int64_t c = 0; c < channels; ++c) {
      const float* plane = planes + c * g.inPlane;
      for (int64_t t = 0; t < g.kProd; ++t) {
        float* row = group + (c * g.kProd + t) * width;
        for (const TapRun* run = runs.data() + t * perTap, *end = run + perTap; run < end; ++run)
          for (int64_t j = 0; j < run->length; ++j)
            row[run->at + j] = j >= run->lo && j < run->hi ? plane[run->from + j * g.s3[2]] : 0.0f;
        std::fill(row + filled, row + width, 0.0f);
      }
    }
  }
}

// A convolution against packed weights with many positions per entry: for each entry and group,
// blocks of positions unfolded as columns, the packed weights read as the product's rows (each
// output channel's values written in its own row), then the bias added. Every value is the chain
// over the depth rows in order plus the bias in one rounding, as convPacked gives it.
void convWide(ScratchPool* pool, const float* x, const std::vector<PackedWeights>& packed, const float* bias,
              const ConvPositions& g, int64_t N, int64_t Cin, int64_t Cout, int64_t groups, float* r) {
  constexpr int64_t kGroupCols = kernel::kPanelGroup * kernel::kNr;
  const int64_t CoutG = Cout / groups, CinG = Cin / groups, depth = g.depth;
  const int64_t most = (g.oProd + kGroupCols - 1) / kGroupCols * kGroupCols;
  int64_t blockCols = std::clamp<int64_t>(kWideBlockFloats / depth / kGroupCols * kGroupCols, kGroupCols, most);
  const bool pooled = computeWidth() > 1 && !smallProduct(N * g.oProd, Cout, depth);
  if (pooled) {
    // At least two pieces a thread.
    const int64_t wanted = (N * groups * g.oProd + 2 * computeWidth() - 1) / (2 * computeWidth());
    blockCols = std::clamp<int64_t>((wanted + kGroupCols - 1) / kGroupCols * kGroupCols, kGroupCols, blockCols);
  }
  const int64_t blocks = (g.oProd + blockCols - 1) / blockCols;
  // Weights this large push the input out of the second-level cache between blocks.
  const bool prefetch = CoutG * depth >= kWideBlockFloats;
  auto run = [&](int64_t begin, int64_t end) {
    ScratchPool::Lease scratch = ScratchPool::take(pool, static_cast<size_t>(blockCols * depth));
    for (int64_t piece = begin; piece < end; ++piece) {
      const int64_t n = piece / (groups * blocks), gi = piece / blocks % groups, b = piece % blocks;
      const int64_t o0 = b * blockCols, count = std::min(blockCols, g.oProd - o0);
      unfoldColumns(g, x + (n * Cin + gi * CinG) * g.inPlane, o0, count, prefetch, scratch.data());
      float* out = r + (n * Cout + gi * CoutG) * g.oProd + o0;
      const PackedWeights& w = packed[static_cast<size_t>(gi)];
      kernel::multiplyPacked(CoutG, count, depth, w.panels(), kernel::RowLayout::grouped(depth), scratch.data(),
                             kernel::groupedLayout(depth), 1.0f, 0.0f, out, g.oProd);
      if (bias) {
        for (int64_t co = 0; co < CoutG; ++co) {
          const float add = bias[gi * CoutG + co];
          float* row = out + co * g.oProd;
          for (int64_t j = 0; j < count; ++j) row[j] += add;
        }
      }
    }
  };
  if (pooled) parallelFor(N * groups * blocks, 1, run);
  else run(0, N * groups * blocks);
}

// A convolution against packed weights: the positions of every batch entry side by side as the
// rows of one product per group (a few positions per entry make one product, not one per entry),
// unfolded straight into the kernel's panels, in blocks that stay in cache; each block's result
// [positions, Cout] goes to its place with the bias. Every value is the chain over the depth
// rows in order plus the bias in one rounding, as gemmSingle gives it.
void convPacked(ScratchPool* pool, const float* x, const std::vector<PackedWeights>& packed, const float* bias,
                const ConvPositions& g, int64_t N, int64_t Cin, int64_t Cout, int64_t groups, const float* zeros, float* r) {
  if (g.oProd >= kWidePositions) {
    convWide(pool, x, packed, bias, g, N, Cin, Cout, groups, r);
    return;
  }
  using kernel::kMr;
  const int64_t CoutG = Cout / groups, CinG = Cin / groups, positions = N * g.oProd, depth = g.depth;
  // Blocks of whole panels, about kColumnBlockFloats of unfolded values each, and at least two
  // per thread when the product is worth spreading.
  int64_t blockRows = std::max<int64_t>(kMr, kColumnBlockFloats / 4 / std::max<int64_t>(depth, 1) / kMr * kMr);
  const bool pooled = computeWidth() > 1 && !smallProduct(positions, Cout, depth);
  if (pooled) {
    const int64_t wanted = (positions + 2 * computeWidth() - 1) / (2 * computeWidth());
    blockRows = std::clamp<int64_t>((wanted + kMr - 1) / kMr * kMr, kMr, blockRows);
  }
  // No larger than the positions there are: the scratch is sized by it and kept.
  blockRows = std::min(blockRows, (positions + kMr - 1) / kMr * kMr);
  const int64_t blocks = (positions + blockRows - 1) / blockRows;
  auto block = [&](int64_t gi, int64_t b, float* panels, float* result) {
    const int64_t begin = b * blockRows, count = std::min(blockRows, positions - begin);
    const float* planes = x + gi * CinG * g.inPlane;
    for (int64_t p = 0; p < count; p += kMr)
      unfoldPanel(g, planes, Cin * g.inPlane, begin + p, std::min(kMr, count - p), zeros, panels + p * depth);
    const PackedWeights& w = packed[static_cast<size_t>(gi)];
    kernel::multiplyPacked(count, CoutG, depth, panels, w.panels(), w.layout(), 1.0f, 0.0f, result, CoutG);
    int64_t n = begin / g.oProd, o = begin % g.oProd;
    for (int64_t j = 0; j < count; ++j) {
      float* out = r + (n * Cout + gi * CoutG) * g.oProd + o;
      const float* row = result + j * CoutG;
      if (bias) {
        const float* bg = bias + gi * CoutG;
        for (int64_t co = 0; co < CoutG; ++co) out[co * g.oProd] = row[co] + bg[co];
      } else {
        for (int64_t co = 0; co < CoutG; ++co) out[co * g.oProd] = row[co];
      }
      if (++o == g.oProd) o = 0, ++n;
    }
  };
  const size_t panelFloats = static_cast<size_t>((blockRows + kMr - 1) / kMr * kMr * std::max<int64_t>(depth, 1));
  const size_t resultFloats = static_cast<size_t>(blockRows * CoutG);
  auto run = [&](int64_t begin, int64_t end) {
    ScratchPool::Lease scratch = ScratchPool::take(pool, panelFloats + resultFloats);
    for (int64_t piece = begin; piece < end; ++piece) block(piece / blocks, piece % blocks, scratch.data(), scratch.data() + panelFloats);
  };
  if (pooled) parallelFor(groups * blocks, 1, run);
  else run(0, groups * blocks);
}

// One call's shapes: the input, weight and output, spatial dims padded to three for uniform
// loops, and what the weight is kept as.
struct ConvCall {
  int64_t N = 0, Cin = 0, Cout = 0, CinG = 0, CoutG = 0, groups = 1;
  int64_t in3[3] = {1, 1, 1}, k3[3] = {1, 1, 1}, o3[3] = {1, 1, 1}, s3[3] = {1, 1, 1}, d3[3] = {1, 1, 1}, p3[3] = {0, 0, 0};
  int64_t inPlane = 0, kProd = 0, oProd = 0;
  Shape outShape;
  std::shared_ptr<const ConvPlan> plan;

  bool spectrum() const { return plan && plan->spectrum && d3[2] == 1; }
  bool packed() const { return plan && !plan->packed.empty(); }
  ConvPositions positions() const {
    ConvPositions g;
    std::copy(in3, in3 + 3, g.in3);
    std::copy(k3, k3 + 3, g.k3);
    std::copy(o3, o3 + 3, g.o3);
    std::copy(s3, s3 + 3, g.s3);
    std::copy(d3, d3 + 3, g.d3);
    std::copy(p3, p3 + 3, g.p3);
    g.prepare(CinG);
    return g;
  }
};

ConvCall convCall(OpContext& ctx, const Tensor& x, const Tensor& w, const Tensor* bp) {
  if (!x.isFloat()) ctx.fail("x must be float");
  if (w.rank() != x.rank()) ctx.fail("weight rank must equal x rank");
  const int64_t groups = ctx.intArg("groups", 1);
  const int64_t N = x.shape[0], Cin = x.shape[1], Cout = w.shape[0], CinG = w.shape[1];
  if (groups < 1 || Cin % groups != 0 || Cout % groups != 0 || CinG != Cin / groups)
    ctx.fail("channels " + std::to_string(Cin) + "/" + std::to_string(Cout) + " do not fit groups " +
             std::to_string(groups) + " and weight " + shapeText(w.shape));
  if (bp && bp->size() != Cout) ctx.fail("bias must have Cout values");
  Geometry g = geometry(ctx, x, Shape(w.shape.begin() + 2, w.shape.end()), false);
  computePads(ctx, g, ctx.stringArg("pad_type", "valid"), false);
  const int64_t S = g.spatial;
  ConvCall c;
  c.N = N, c.Cin = Cin, c.Cout = Cout, c.CinG = CinG, c.CoutG = Cout / groups, c.groups = groups;
  c.outShape = {N, Cout};
  c.outShape.insert(c.outShape.end(), g.out.begin(), g.out.end());
  for (int64_t i = 0; i < S; ++i) {
    const int64_t j = 3 - S + i;
    c.in3[j] = g.in[i], c.k3[j] = g.kernel[i], c.o3[j] = g.out[i], c.s3[j] = g.stride[i], c.d3[j] = g.dilation[i],
    c.p3[j] = g.padBefore[i];
  }
  c.inPlane = c.in3[0] * c.in3[1] * c.in3[2], c.kProd = c.k3[0] * c.k3[1] * c.k3[2], c.oProd = c.o3[0] * c.o3[1] * c.o3[2];
  // Nothing to compute: a weight prepared at load is not read.
  if (N * c.oProd != 0 && ctx.isConstant("weight")) {
    c.plan = ctx.remember<ConvPlan>([&] { return makeConvPlan(w, groups); });
    if (c.plan->groups != groups) c.plan.reset();
  }
  return c;
}

std::vector<Tensor> opConv(OpContext& ctx) {
  TensorPtr xp = ctx.in("x"), wp = ctx.in("weight");
  TensorPtr bp = ctx.opt("bias");
  const Tensor& x = *xp;
  const Tensor& w = *wp;
  const ConvCall call = convCall(ctx, x, w, bp.get());
  const int64_t N = call.N, Cin = call.Cin, Cout = call.Cout, CinG = call.CinG, CoutG = call.CoutG, groups = call.groups;
  const int64_t *in3 = call.in3, *k3 = call.k3, *o3 = call.o3, *s3 = call.s3, *d3 = call.d3, *p3 = call.p3;
  const int64_t inPlane = call.inPlane, kProd = call.kProd, oProd = call.oProd;
  const Shape& outShape = call.outShape;
  if (N * oProd == 0) return results(Tensor::floats(floatResultType(ctx, x), outShape));
  std::vector<float> biasValues;
  const float* bias = !bp ? nullptr : bp->isFloat() ? bp->f.data() : (biasValues = asFloats(*bp)).data();
  if (call.spectrum()) {
    Tensor out = Tensor::floatsUnset(floatResultType(ctx, x), outShape);
    spectrumConv(*call.plan->spectrum, x.f.data(), N, in3[2], s3[2], p3[2], o3[2], bias, out.f.data());
    return results(std::move(out));
  }
  if (call.packed()) {
    const std::vector<float> zeros(static_cast<size_t>(CinG * inPlane), 0.0f);
    Tensor out = Tensor::floatsUnset(floatResultType(ctx, x), outShape);
    convPacked(ctx.run() ? ctx.run()->scratch : nullptr, x.f.data(), call.plan->packed, bias, call.positions(), N, Cin, Cout,
               groups, zeros.data(), out.f.data());
    return results(std::move(out));
  }
  Tensor r = Tensor::floats(floatResultType(ctx, x), outShape);
  std::vector<float> wf;
  const float* W = w.isFloat() ? w.f.data() : (wf = asFloats(w)).data();
  // A 1x1 kernel at stride 1 without padding reads the input as it lies: no im2col copy.
  const bool direct = kProd == 1 && oProd == inPlane && s3[0] == 1 && s3[1] == 1 && s3[2] == 1 && p3[0] == 0 &&
                      p3[1] == 0 && p3[2] == 0;
  const size_t colFloats = direct ? 0 : static_cast<size_t>(CinG * kProd * oProd);
  const bool oneThread = computeWidth() == 1;
  // One (batch entry, group) piece: columns, then the bias (or zero) laid down once and the
  // product added to it (no zeroing pass inside the GEMM: the output is written twice, not
  // three times). `pieceOfMany`: one of several pieces run at once on the pool, everything on
  // its own thread; otherwise the column rows and the bias rows are laid out side by side.
  auto piece = [&](int64_t n, int64_t gi, float* cols, bool pieceOfMany) {
    const float* src = x.f.data() + (n * Cin + gi * CinG) * inPlane;
    float* out = r.f.data() + (n * Cout + gi * CoutG) * oProd;
    auto rows = [&](int64_t count, const std::function<void(int64_t, int64_t)>& body) {
      if (pieceOfMany) body(0, count);
      else parallelFor(count, std::max<int64_t>(1, kCopyGrain / std::max<int64_t>(1, oProd)), body);
    };
    if (bp) {
      rows(CoutG, [&](int64_t begin, int64_t end) {
        for (int64_t co = begin; co < end; ++co) std::fill(out + co * oProd, out + (co + 1) * oProd, bp->floatAt(gi * CoutG + co));
      });
    }
    const int64_t depth = CinG * kProd;
    if (CoutG <= 0 || oProd <= 0 || depth <= 0) return;
    const float* Wg = W + gi * CoutG * depth;
    if (direct) {
      (pieceOfMany ? gemmSingle : gemm)(false, false, CoutG, oProd, depth, 1.0f, Wg, depth, src, oProd, 1.0f, out, oProd);
      return;
    }
    // At one thread the columns go in blocks of output lines that stay in cache from their
    // layout to the product; otherwise all at once. A block's values are those of the whole
    // product within rounding, not always its bits: OpenBLAS's summation order may depend on
    // the product's width (it does with some processors' kernels).
    const int64_t lines = o3[0] * o3[1];
    const int64_t lineMacs = CoutG * depth * o3[2];
    const int64_t perBlock = std::max({int64_t{1}, kColumnBlockFloats / (depth * o3[2]), (kLeastBlockMacs + lineMacs - 1) / lineMacs});
    const int64_t blocks = oneThread ? std::max<int64_t>(1, lines / perBlock) : 1;
    for (int64_t block = 0; block < blocks; ++block) {
      // Blocks of equal size, each at least perBlock lines.
      const int64_t l0 = block * lines / blocks, l1 = (block + 1) * lines / blocks, width = (l1 - l0) * o3[2];
      rows(depth, [&](int64_t begin, int64_t end) { im2colRows(src, begin, end, in3, k3, o3, s3, d3, p3, l0, l1, cols); });
      (pieceOfMany ? gemmSingle : gemm)(false, false, CoutG, width, depth, 1.0f, Wg, depth, cols, width, 1.0f,
                                        out + l0 * o3[2], oProd);
    }
  };
  if (splitIntoPieces(N * groups, CoutG, oProd, CinG * kProd)) {
    // Groups (depthwise convolutions) and batch entries side by side, each with its own columns.
    parallelFor(N * groups, 1, [&](int64_t begin, int64_t end) {
      ScratchPool::Lease scratch = ctx.scratch(colFloats);
      for (int64_t p = begin; p < end; ++p) piece(p / groups, p % groups, scratch.data(), true);
    });
  } else {
    ScratchPool::Lease scratch = ctx.scratch(colFloats);
    for (int64_t n = 0; n < N; ++n)
      for (int64_t gi = 0; gi < groups; ++gi) piece(n, gi, scratch.data(), false);
  }
  return results(std::move(r));
}

std::vector<Tensor> opConvTranspose(OpContext& ctx) {
  TensorPtr xp = ctx.in("x"), wp = ctx.in("weight");
  TensorPtr bp = ctx.opt("bias");
  const Tensor& x = *xp;
  const Tensor& w = *wp;
  if (!x.isFloat()) ctx.fail("x must be float");
  if (w.rank() != x.rank()) ctx.fail("weight rank must equal x rank");
  const int64_t groups = ctx.intArg("groups", 1);
  const int64_t N = x.shape[0], Cin = x.shape[1];
  if (groups < 1 || w.shape[0] != Cin || Cin % groups != 0) ctx.fail("weight must be [Cin, Cout/groups, K...]");
  const int64_t CoutG = w.shape[1], Cout = CoutG * groups, CinG = Cin / groups;
  if (bp && bp->size() != Cout) ctx.fail("bias must have Cout values");
  Geometry g = geometry(ctx, x, Shape(w.shape.begin() + 2, w.shape.end()), false);
  const int64_t S = g.spatial;
  const std::string padType = ctx.stringArg("pad_type", "valid");
  std::vector<int64_t> custom = ctx.intsArg("pad", std::vector<int64_t>(2 * S, 0));
  if (static_cast<int64_t>(custom.size()) != 2 * S) ctx.fail("pad must have 2 values per spatial dim");
  Shape full(S), before(S), outSp(S);
  for (int64_t i = 0; i < S; ++i) {
    const int64_t keff = (g.kernel[i] - 1) * g.dilation[i] + 1;
    full[i] = (g.in[i] - 1) * g.stride[i] + keff;
    int64_t b = 0, a = 0;
    if (padType == "custom") {
      b = custom[2 * i];
      a = custom[2 * i + 1];
    } else if (padType == "same") {
      // Crop split like conv "same" (extra on the end); not established for the runtime.
      const int64_t total = std::max<int64_t>(0, full[i] - g.in[i] * g.stride[i]);
      b = total / 2;
      a = total - b;
    } else if (padType != "valid") {
      ctx.fail("unknown pad_type '" + padType + "'");
    }
    if (b < 0 || a < 0 || b + a > full[i]) ctx.fail("bad padding");
    before[i] = b;
    outSp[i] = full[i] - b - a;
  }
  if (ctx.has("output_shape")) {
    std::vector<int64_t> os = ctx.intsArg("output_shape");
    if (static_cast<int64_t>(os.size()) == S + 2) os.erase(os.begin(), os.begin() + 2);
    if (static_cast<int64_t>(os.size()) != S) ctx.fail("output_shape has the wrong length");
    for (int64_t i = 0; i < S; ++i) {
      if (os[i] < 0 || os[i] > (int64_t{1} << 24)) ctx.fail("bad output_shape");
      outSp[i] = os[i];
    }
  }
  Shape outShape = {N, Cout};
  outShape.insert(outShape.end(), outSp.begin(), outSp.end());
  Tensor r = Tensor::floats(floatResultType(ctx, x), outShape);
  int64_t in3[3] = {1, 1, 1}, k3[3] = {1, 1, 1}, o3[3] = {1, 1, 1}, s3[3] = {1, 1, 1}, d3[3] = {1, 1, 1}, p3[3] = {0, 0, 0};
  for (int64_t i = 0; i < S; ++i) {
    const int64_t j = 3 - S + i;
    in3[j] = g.in[i]; k3[j] = g.kernel[i]; o3[j] = outSp[i]; s3[j] = g.stride[i]; d3[j] = g.dilation[i]; p3[j] = before[i];
  }
  const int64_t inPlane = in3[0] * in3[1] * in3[2], kProd = k3[0] * k3[1] * k3[2], oPlane = o3[0] * o3[1] * o3[2];
  std::vector<float> wf;
  const float* W = w.isFloat() ? w.f.data() : (wf = asFloats(w)).data();
  // cols[(co, k), i] = sum_ci w[ci, co, k] * x[ci, i], then scatter into the output.
  ScratchPool::Lease scratch = ctx.scratch(static_cast<size_t>(CoutG * kProd * inPlane));
  float* cols = scratch.data();
  for (int64_t n = 0; n < N; ++n) {
    for (int64_t gi = 0; gi < groups; ++gi) {
      const float* X = x.f.data() + (n * Cin + gi * CinG) * inPlane;
      if (CoutG * kProd > 0 && inPlane > 0 && CinG > 0)
        gemm(true, false, CoutG * kProd, inPlane, CinG, 1.0f, W + gi * CinG * CoutG * kProd, CoutG * kProd, X, inPlane, 0.0f,
             cols, inPlane);
      for (int64_t co = 0; co < CoutG; ++co) {
        float* out = r.f.data() + (n * Cout + gi * CoutG + co) * oPlane;
        for (int64_t ka = 0; ka < k3[0]; ++ka)
          for (int64_t kb = 0; kb < k3[1]; ++kb)
            for (int64_t kc = 0; kc < k3[2]; ++kc) {
              const float* col = cols + (co * kProd + (ka * k3[1] + kb) * k3[2] + kc) * inPlane;
              for (int64_t ia = 0; ia < in3[0]; ++ia) {
                const int64_t oa = ia * s3[0] + ka * d3[0] - p3[0];
                if (oa < 0 || oa >= o3[0]) continue;
                for (int64_t ib = 0; ib < in3[1]; ++ib) {
                  const int64_t ob = ib * s3[1] + kb * d3[1] - p3[1];
                  if (ob < 0 || ob >= o3[1]) continue;
                  for (int64_t ic = 0; ic < in3[2]; ++ic) {
                    const int64_t oc = ic * s3[2] + kc * d3[2] - p3[2];
                    if (oc < 0 || oc >= o3[2]) continue;
                    out[(oa * o3[1] + ob) * o3[2] + oc] += col[(ia * in3[1] + ib) * in3[2] + ic];
                  }
                }
              }
            }
        if (bp) {
          const float bv = bp->floatAt(gi * CoutG + co);
          for (int64_t k = 0; k < oPlane; ++k) out[k] += bv;
        }
      }
    }
  }
  return results(std::move(r));
}

enum class PoolKind { avg, max, l2 };

template <PoolKind kind>
std::vector<Tensor> opPool(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  const Tensor& x = *xp;
  if (!x.isFloat()) ctx.fail("x must be float");
  Shape kernel = ctx.intsArg("kernel_sizes");
  Geometry g = geometry(ctx, x, kernel, true);
  const bool ceilMode = ctx.boolArg("ceil_mode", false);
  computePads(ctx, g, ctx.stringArg("pad_type", "valid"), ceilMode);
  const bool exclude = ctx.boolArg("exclude_padding_from_average", false);
  const int64_t S = g.spatial;
  Shape outShape = {x.shape[0], x.shape[1]};
  outShape.insert(outShape.end(), g.out.begin(), g.out.end());
  Tensor r = Tensor::floats(floatResultType(ctx, x), outShape);
  int64_t in3[3] = {1, 1, 1}, k3[3] = {1, 1, 1}, o3[3] = {1, 1, 1}, s3[3] = {1, 1, 1}, p3[3] = {0, 0, 0}, pe3[3] = {0, 0, 0};
  for (int64_t i = 0; i < S; ++i) {
    const int64_t j = 3 - S + i;
    in3[j] = g.in[i]; k3[j] = g.kernel[i]; o3[j] = g.out[i]; s3[j] = g.stride[i]; p3[j] = g.padBefore[i]; pe3[j] = g.padAfter[i];
  }
  const int64_t planes = x.shape[0] * x.shape[1], inPlane = in3[0] * in3[1] * in3[2], oPlane = o3[0] * o3[1] * o3[2];
  for (int64_t p = 0; p < planes; ++p) {
    const float* src = x.f.data() + p * inPlane;
    float* dst = r.f.data() + p * oPlane;
    for (int64_t oa = 0; oa < o3[0]; ++oa)
      for (int64_t ob = 0; ob < o3[1]; ++ob)
        for (int64_t oc = 0; oc < o3[2]; ++oc) {
          float acc = kind == PoolKind::max ? -INFINITY : 0.0f;
          int64_t real = 0, padded = 0;
          for (int64_t ka = 0; ka < k3[0]; ++ka) {
            const int64_t ia = oa * s3[0] + ka - p3[0];
            if (ia >= in3[0] + pe3[0]) continue;  // ceil-mode overhang is clipped
            for (int64_t kb = 0; kb < k3[1]; ++kb) {
              const int64_t ib = ob * s3[1] + kb - p3[1];
              if (ib >= in3[1] + pe3[1]) continue;
              for (int64_t kc = 0; kc < k3[2]; ++kc) {
                const int64_t ic = oc * s3[2] + kc - p3[2];
                if (ic >= in3[2] + pe3[2]) continue;
                ++padded;
                if (ia < 0 || ib < 0 || ic < 0 || ia >= in3[0] || ib >= in3[1] || ic >= in3[2]) continue;
                const float v = src[(ia * in3[1] + ib) * in3[2] + ic];
                ++real;
                if (kind == PoolKind::max) acc = std::max(acc, v);
                else if (kind == PoolKind::avg) acc += v;
                else acc += v * v;
              }
            }
          }
          float out = acc;
          if (kind == PoolKind::avg) out = acc / static_cast<float>(std::max<int64_t>(1, exclude ? real : padded));
          if (kind == PoolKind::l2) out = std::sqrt(acc);
          dst[(oa * o3[1] + ob) * o3[2] + oc] = out;
        }
  }
  return results(std::move(r));
}

}  // namespace

// conv with uint8 weights: linear (w = scale * q + bias, per tensor or per output channel) or
// a lookup table (w = quant_scale[q]).
std::vector<Tensor> opConvQuantized(OpContext& ctx) {
  TensorPtr q = ctx.in("weight");
  const std::string type = ctx.stringArg("quantization_type", "linear");
  TensorPtr scale = ctx.in("quant_scale");
  Tensor w = Tensor::floats(ScalarType::Fp32, q->shape);
  const int64_t cout = q->rank() ? q->shape[0] : 1;
  const int64_t per = cout ? q->size() / cout : 0;
  if (type == "linear") {
    TensorPtr bias = ctx.in("quant_bias");
    if ((scale->size() != 1 && scale->size() != cout) || (bias->size() != 1 && bias->size() != cout))
      ctx.fail("quant_scale and quant_bias must be scalars or have one value per output channel");
    for (int64_t k = 0; k < q->size(); ++k) {
      const int64_t c = per ? k / per : 0;
      w.f[k] = scale->floatAt(scale->size() == 1 ? 0 : c) * q->floatAt(k) + bias->floatAt(bias->size() == 1 ? 0 : c);
    }
  } else if (type == "lut") {
    for (int64_t k = 0; k < q->size(); ++k) {
      const int64_t idx = q->intAt(k);
      if (idx < 0 || idx >= scale->size()) ctx.fail("weight index " + std::to_string(idx) + " outside the lookup table");
      w.f[k] = scale->floatAt(idx);
    }
  } else {
    ctx.fail("unknown quantization_type '" + type + "'");
  }
  OpContext conv = ctx.withInput("weight", std::make_shared<const Tensor>(std::move(w)));
  return opConv(conv);
}

namespace {

// A constant weight packed or found to be a Fourier basis at load: every call reads that form,
// the spectrum only when the convolution is not dilated.
std::vector<std::string_view> prepareConv(OpContext& ctx) {
  if (!ctx.isConstant("weight") || !ctx.known("groups") || !ctx.known("dilations")) return {};
  const TensorPtr w = ctx.in("weight");
  const int64_t groups = ctx.intArg("groups", 1);
  if (w->rank() < 3 || w->rank() > 5 || w->isString() || groups < 1 || w->shape[0] % groups != 0) return {};
  const std::vector<int64_t> dilations = ctx.intsArg("dilations", Shape(w->shape.size() - 2, 1));
  const auto plan = ctx.remember<ConvPlan>([&] { return makeConvPlan(*w, groups); });
  const bool undilated = dilations.size() == w->shape.size() - 2 && dilations.back() == 1;
  if (!plan->packed.empty() || (plan->spectrum && undilated)) return {"weight"};
  return {};
}

// A convolution whose weight is kept as a Fourier basis or packed, planned: the same kernels
// over the plan's places, the positions and a group's planes of zeros laid out once.
std::optional<StepPlan> planConv(OpContext& ctx) {
  if (ctx.isConstant("x") || !ctx.known("bias")) return std::nullopt;
  TensorPtr xp = ctx.in("x"), wp = ctx.in("weight"), bp = ctx.opt("bias");
  auto call = std::make_shared<const ConvCall>(convCall(ctx, *xp, *wp, bp.get()));
  if (call->N * call->oProd == 0 || !(call->spectrum() || call->packed())) return std::nullopt;
  auto bias = std::make_shared<const std::vector<float>>(bp ? asFloats(*bp) : std::vector<float>());
  StepPlan p;
  p.inputs = {"x"};
  p.outShapes = {call->outShape};
  if (call->spectrum()) {
    p.scratchFloats = static_cast<size_t>(spectrumScratchFloats(*call->plan->spectrum));
    p.step = plannedStep([call, bias](const StepBuffers& b) {
      spectrumConv(*call->plan->spectrum, b.in[0], call->N, call->in3[2], call->s3[2], call->p3[2], call->o3[2],
                   bias->empty() ? nullptr : bias->data(), b.out[0], b.scratch);
    });
    return p;
  }
  auto positions = std::make_shared<const ConvPositions>(call->positions());
  auto zeros = std::make_shared<const std::vector<float>>(static_cast<size_t>(call->CinG * call->inPlane), 0.0f);
  p.step = plannedStep([call, bias, positions, zeros](const StepBuffers& b) {
    convPacked(b.run ? b.run->scratch : nullptr, b.in[0], call->plan->packed, bias->empty() ? nullptr : bias->data(), *positions,
               call->N, call->Cin, call->Cout, call->groups, zeros->data(), b.out[0]);
  });
  return p;
}

}  // namespace

void registerConvPreparations(std::map<std::string, PrepareFn>& t) { t["conv"] = prepareConv; }

void registerConvPlans(std::map<std::string, PlanFn>& t) { t["conv"] = planConv; }

void registerConvOps(std::map<std::string, OpFn>& t) {
  t["conv_quantized"] = opConvQuantized;
  t["conv"] = opConv;
  t["conv_transpose"] = opConvTranspose;
  t["avg_pool"] = opPool<PoolKind::avg>;
  t["max_pool"] = opPool<PoolKind::max>;
  t["l2_pool"] = opPool<PoolKind::l2>;
}

}  // namespace coreml::rt
