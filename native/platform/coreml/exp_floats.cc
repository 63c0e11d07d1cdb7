#include "platform/coreml/exp_floats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreml/gemm_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

#if defined(__x86_64__)
// glibc's expf (2.28 on): x * 32 / ln 2 = k + r, e^x = 2^(k/32) * p(r), in double, one rounding
// to float at the end. Over every float below 88 in magnitude that gives std::exp's bits
// whether or not the steps are fused.
constexpr double kExpInvLn2N = 0x1.71547652b82fep+0 * 32;
constexpr double kExpShift = 0x1.8p+52;
constexpr double kExpC0 = 0x1.c6af84b912394p-5 / 32 / 32 / 32, kExpC1 = 0x1.ebfce50fac4f3p-3 / 32 / 32,
                 kExpC2 = 0x1.62e42ff0c52d6p-1 / 32;

// 2^(i/32) with i/32 taken out of its exponent: the exponent is added back from k.
struct ExpTable {
  long long bits[32];
  ExpTable() {
    for (int i = 0; i < 32; ++i) {
      const double v = static_cast<double>(exp2l(static_cast<long double>(i) / 32));
      uint64_t b;
      std::memcpy(&b, &v, 8);
      bits[i] = static_cast<long long>(b - (static_cast<uint64_t>(i) << 47));
    }
  }
};
const ExpTable& expTable() {
  static const ExpTable t;
  return t;
}

template <bool negate>
__attribute__((target("avx2,fma"))) __m256d expHalf(__m128 x, const long long* tab) {
  __m256d xd = _mm256_cvtps_pd(x);
  if (negate) xd = _mm256_sub_pd(_mm256_setzero_pd(), xd);
  const __m256d z = _mm256_mul_pd(_mm256_set1_pd(kExpInvLn2N), xd);
  __m256d kd = _mm256_add_pd(z, _mm256_set1_pd(kExpShift));
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, _mm256_set1_pd(kExpShift));
  const __m256d r = _mm256_sub_pd(z, kd);
  __m256i t = _mm256_i64gather_epi64(tab, _mm256_and_si256(ki, _mm256_set1_epi64x(31)), 8);
  t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
  const __m256d s = _mm256_castsi256_pd(t);
  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(kExpC0), r, _mm256_set1_pd(kExpC1));
  __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(kExpC2), r, _mm256_set1_pd(1.0));
  y = _mm256_fmadd_pd(p, r2, y);
  return _mm256_mul_pd(y, s);
}

template <bool negate>
__attribute__((target("avx2,fma"))) void expAvx2(const float* x, float* out, int64_t n) {
  const long long* tab = expTable().bits;
  // Magnitudes from 88 on (and NaN, infinities): the library's own overflow and underflow.
  const __m256i limit = _mm256_set1_epi32(0x42afffff), magnitude = _mm256_set1_epi32(0x7fffffff);
  int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 v = _mm256_loadu_ps(x + k);
    const __m256i big = _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_castps_si256(v), magnitude), limit);
    if (!_mm256_testz_si256(big, big)) {
      for (int l = 0; l < 8; ++l) out[k + l] = std::exp(negate ? -x[k + l] : x[k + l]);
      continue;
    }
    const __m128 lo = _mm256_cvtpd_ps(expHalf<negate>(_mm256_castps256_ps128(v), tab));
    const __m128 hi = _mm256_cvtpd_ps(expHalf<negate>(_mm256_extractf128_ps(v, 1), tab));
    _mm256_storeu_ps(out + k, _mm256_set_m128(hi, lo));
  }
  for (; k < n; ++k) out[k] = std::exp(negate ? -x[k] : x[k]);
}

// The same sixteen at a time, step for step. The table's 32 entries are four registers picked
// from by permutes rather than gathered from memory.
template <bool negate>
__attribute__((target("avx512f"))) __m512d expHalf512(__m256 x, const __m512i table[4]) {
  // The masked forms: GCC 12 takes the unmasked ones' undefined inputs for uninitialized values.
  __m512d xd = _mm512_maskz_cvtps_pd(0xff, x);
  if (negate) xd = _mm512_sub_pd(_mm512_setzero_pd(), xd);
  const __m512d z = _mm512_mul_pd(_mm512_set1_pd(kExpInvLn2N), xd);
  __m512d kd = _mm512_add_pd(z, _mm512_set1_pd(kExpShift));
  const __m512i ki = _mm512_castpd_si512(kd);
  kd = _mm512_sub_pd(kd, _mm512_set1_pd(kExpShift));
  const __m512d r = _mm512_sub_pd(z, kd);
  const __m512i low = _mm512_permutex2var_epi64(table[0], ki, table[1]),
                high = _mm512_permutex2var_epi64(table[2], ki, table[3]);
  __m512i t = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(ki, _mm512_set1_epi64(16)), low, high);
  t = _mm512_add_epi64(t, _mm512_maskz_slli_epi64(0xff, ki, 47));
  const __m512d s = _mm512_castsi512_pd(t);
  const __m512d r2 = _mm512_mul_pd(r, r);
  const __m512d p = _mm512_fmadd_pd(_mm512_set1_pd(kExpC0), r, _mm512_set1_pd(kExpC1));
  __m512d y = _mm512_fmadd_pd(_mm512_set1_pd(kExpC2), r, _mm512_set1_pd(1.0));
  y = _mm512_fmadd_pd(p, r2, y);
  return _mm512_mul_pd(y, s);
}

template <bool negate>
__attribute__((target("avx512f"))) void expAvx512(const float* x, float* out, int64_t n) {
  const long long* tab = expTable().bits;
  const __m512i table[4] = {_mm512_loadu_si512(tab), _mm512_loadu_si512(tab + 8), _mm512_loadu_si512(tab + 16),
                            _mm512_loadu_si512(tab + 24)};
  const __m512i limit = _mm512_set1_epi32(0x42afffff), magnitude = _mm512_set1_epi32(0x7fffffff);
  int64_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m512 v = _mm512_loadu_ps(x + k);
    if (_mm512_cmpgt_epi32_mask(_mm512_and_si512(_mm512_castps_si512(v), magnitude), limit) != 0) {
      for (int l = 0; l < 16; ++l) out[k + l] = std::exp(negate ? -x[k + l] : x[k + l]);
      continue;
    }
    const __m256 lo = _mm512_maskz_cvtpd_ps(0xff, expHalf512<negate>(_mm256_loadu_ps(x + k), table));
    const __m256 hi = _mm512_maskz_cvtpd_ps(0xff, expHalf512<negate>(_mm256_loadu_ps(x + k + 8), table));
    _mm256_storeu_ps(out + k, lo);
    _mm256_storeu_ps(out + k + 8, hi);
  }
  expAvx2<negate>(x + k, out + k, n - k);
}

// Whether the lanes give std::exp's bits here: a few values across the range, edges included.
bool expLanesMatchLibrary() {
  if (!kernel::hasAvx2Fma()) return false;
  float probe[64], got[64];
  for (int i = 0; i < 64; ++i) probe[i] = -87.5f + 175.0f * static_cast<float>(i) / 63.0f + 1e-3f * static_cast<float>(i % 7);
  probe[0] = 0.0f;
  probe[1] = -0.0f;
  probe[2] = 1e-30f;
  probe[3] = 87.99f;
  probe[4] = -87.99f;
  volatile int64_t count = 64;  // not a constant: the compiler's range checks see the general case
  for (int width : {8, 16}) {
    if (width == 16 && !__builtin_cpu_supports("avx512f")) break;
    (width == 16 ? expAvx512<false> : expAvx2<false>)(probe, got, count);
    for (int i = 0; i < 64; ++i) {
      const float want = std::exp(probe[i]);
      if (std::memcmp(&want, &got[i], sizeof want) != 0) return false;
    }
  }
  return true;
}

// Lanes of the exponentials: 16 or 8 (as the product tiles may use them) when they give the
// library's bits, else 1.
int expLanes() {
  static const bool ok = expLanesMatchLibrary();
  return ok ? kernel::productLanes() : 1;
}
#endif

}  // namespace

void expFloats(const float* x, float* out, int64_t n) {
#if defined(__x86_64__)
  if (const int lanes = expLanes(); lanes > 1) {
    (lanes == 16 ? expAvx512<false> : expAvx2<false>)(x, out, n);
    return;
  }
#endif
  for (int64_t k = 0; k < n; ++k) out[k] = std::exp(x[k]);
}

void expNegFloats(const float* x, float* out, int64_t n) {
#if defined(__x86_64__)
  if (const int lanes = expLanes(); lanes > 1) {
    (lanes == 16 ? expAvx512<true> : expAvx2<true>)(x, out, n);
    return;
  }
#endif
  for (int64_t k = 0; k < n; ++k) out[k] = std::exp(-x[k]);
}

namespace {

// Values a pass of sigmoidFloats and tanhFloats takes at a time through the exponentials.
constexpr int64_t kBlock = 256;

#if defined(__x86_64__)
// out[k] = 1 / (1 + e[k]) sixteen at a time; returns how many were done.
__attribute__((target("avx512f"))) int64_t reciprocalOfOnePlusAvx512(const float* e, float* out, int64_t n) {
  const __m512 one = _mm512_set1_ps(1.0f);
  int64_t k = 0;
  for (; k + 16 <= n; k += 16)
    _mm512_storeu_ps(out + k, _mm512_div_ps(one, _mm512_add_ps(one, _mm512_loadu_ps(e + k))));
  return k;
}
#endif

}  // namespace

void sigmoidFloats(const float* x, float* out, int64_t n) {
  float e[kBlock];
  for (int64_t k0 = 0; k0 < n; k0 += kBlock) {
    const int64_t m = std::min(kBlock, n - k0);
    expNegFloats(x + k0, e, m);
    int64_t k = 0;
#if defined(__x86_64__)
    if (kernel::productLanes() == 16) k = reciprocalOfOnePlusAvx512(e, out + k0, m);
#endif
    for (; k < m; ++k) out[k0 + k] = 1.0f / (1.0f + e[k]);
  }
}

namespace {

// Taylor terms of tanh x / x in x^2 up to x^10: below |x| = 1/4 the first term left out is
// under 2^-32 of the value.
constexpr float kT1 = -1.0f / 3, kT2 = 2.0f / 15, kT3 = -17.0f / 315, kT4 = 62.0f / 2835, kT5 = -1382.0f / 155925;

// tanh of x from e = e^-2|x|, with the sign of x (-0 included).
inline float tanhFrom(float v, float e) {
  const float v2 = v * v;
  const float small = v + v * (v2 * (kT1 + v2 * (kT2 + v2 * (kT3 + v2 * (kT4 + v2 * kT5)))));
  const float large = (1.0f - e) / (1.0f + e);
  return std::copysign(std::fabs(v) < 0.25f ? small : large, v);
}

#if defined(__x86_64__)
// The same eight at a time, step for step (so the same bits).
__attribute__((target("avx2,fma"))) int64_t tanhFromAvx2(const float* x, const float* e, float* out, int64_t n) {
  const __m256 sign = _mm256_set1_ps(-0.0f), one = _mm256_set1_ps(1.0f), quarter = _mm256_set1_ps(0.25f);
  int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 v = _mm256_loadu_ps(x + k), ev = _mm256_loadu_ps(e + k), v2 = _mm256_mul_ps(v, v);
    __m256 p = _mm256_add_ps(_mm256_set1_ps(kT4), _mm256_mul_ps(v2, _mm256_set1_ps(kT5)));
    p = _mm256_add_ps(_mm256_set1_ps(kT3), _mm256_mul_ps(v2, p));
    p = _mm256_add_ps(_mm256_set1_ps(kT2), _mm256_mul_ps(v2, p));
    p = _mm256_add_ps(_mm256_set1_ps(kT1), _mm256_mul_ps(v2, p));
    const __m256 small = _mm256_add_ps(v, _mm256_mul_ps(v, _mm256_mul_ps(v2, p)));
    const __m256 large = _mm256_div_ps(_mm256_sub_ps(one, ev), _mm256_add_ps(one, ev));
    const __m256 magnitude = _mm256_andnot_ps(sign, v);
    const __m256 r = _mm256_blendv_ps(large, small, _mm256_cmp_ps(magnitude, quarter, _CMP_LT_OQ));
    _mm256_storeu_ps(out + k, _mm256_or_ps(_mm256_andnot_ps(sign, r), _mm256_and_ps(sign, v)));
  }
  return k;
}

// And sixteen at a time.
__attribute__((target("avx512f"))) int64_t tanhFromAvx512(const float* x, const float* e, float* out, int64_t n) {
  const __m512 one = _mm512_set1_ps(1.0f), quarter = _mm512_set1_ps(0.25f);
  const __m512i sign = _mm512_set1_epi32(static_cast<int>(0x80000000u)), bits = _mm512_set1_epi32(0x7fffffff);
  int64_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m512 v = _mm512_loadu_ps(x + k), ev = _mm512_loadu_ps(e + k), v2 = _mm512_mul_ps(v, v);
    __m512 p = _mm512_add_ps(_mm512_set1_ps(kT4), _mm512_mul_ps(v2, _mm512_set1_ps(kT5)));
    p = _mm512_add_ps(_mm512_set1_ps(kT3), _mm512_mul_ps(v2, p));
    p = _mm512_add_ps(_mm512_set1_ps(kT2), _mm512_mul_ps(v2, p));
    p = _mm512_add_ps(_mm512_set1_ps(kT1), _mm512_mul_ps(v2, p));
    const __m512 small = _mm512_add_ps(v, _mm512_mul_ps(v, _mm512_mul_ps(v2, p)));
    const __m512 large = _mm512_div_ps(_mm512_sub_ps(one, ev), _mm512_add_ps(one, ev));
    const __m512i vi = _mm512_castps_si512(v);
    const __m512 magnitude = _mm512_castsi512_ps(_mm512_and_si512(bits, vi));
    const __m512 r = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(magnitude, quarter, _CMP_LT_OQ), large, small);
    const __m512i ri = _mm512_castps_si512(r);
    _mm512_storeu_ps(out + k,
                     _mm512_castsi512_ps(_mm512_or_si512(_mm512_and_si512(bits, ri), _mm512_and_si512(sign, vi))));
  }
  return k;
}
#endif

}  // namespace

void tanhFloats(const float* x, float* out, int64_t n) {
  float e[kBlock];
  for (int64_t k0 = 0; k0 < n; k0 += kBlock) {
    const int64_t m = std::min(kBlock, n - k0);
    for (int64_t k = 0; k < m; ++k) e[k] = -2.0f * std::fabs(x[k0 + k]);
    expFloats(e, e, m);
    int64_t k = 0;
#if defined(__x86_64__)
    const int lanes = kernel::productLanes();
    if (lanes == 16) k = tanhFromAvx512(x + k0, e, out + k0, m);
    if (lanes >= 8) k += tanhFromAvx2(x + k0 + k, e + k, out + k0 + k, m - k);
#endif
    for (; k < m; ++k) out[k0 + k] = tanhFrom(x[k0 + k], e[k]);
  }
}

namespace {

#if defined(__x86_64__)
// The C library's tanhf (the classic one: tanh through expm1 of 2|x|, its argument reduction,
// polynomial and exponent steps as written, in float, unfused), sixteen values at a time for
// 2^-55 <= |x| < 22.
// y with `k23` (k shifted to the exponent field) added to its exponent. (The zero-masked forms
// of the conversions and shifts below are the plain ones: GCC 12 sees the plain ones' undefined
// sources as used.)
__attribute__((target("avx512f"))) inline __m512 addExponent(__m512i k23, __m512 y) {
  return _mm512_castsi512_ps(_mm512_add_epi32(_mm512_castps_si512(y), k23));
}

__attribute__((target("avx512f"))) __m512 tanhLibraryAvx512(__m512 v) {
  const __m512i magnitudeBits = _mm512_set1_epi32(0x7fffffff);
  const __m512i vi = _mm512_castps_si512(v);
  const __m512i ai = _mm512_and_si512(vi, magnitudeBits);
  const __m512 a = _mm512_castsi512_ps(ai);
  const __m512 one = _mm512_set1_ps(1.0f), two = _mm512_set1_ps(2.0f), half = _mm512_set1_ps(0.5f);
  // |x| >= 1: expm1(2|x|), else expm1(-2|x|).
  const __mmask16 large = _mm512_cmpge_epi32_mask(ai, _mm512_set1_epi32(0x3f800000));
  const __m512 twice = _mm512_mul_ps(two, a);
  const __m512 u = _mm512_mask_blend_ps(large, _mm512_sub_ps(_mm512_setzero_ps(), twice), twice);
  const __m512i hu = _mm512_castps_si512(twice);  // |u|
  // Argument reduction: none below ln2 / 2 (k = 0), k = -1 up to 1.5 ln2 (u is negative there),
  // else k = u / ln2 rounded half away from zero (truncated after adding a half).
  const __mmask16 reduced = _mm512_cmpgt_epi32_mask(hu, _mm512_set1_epi32(0x3eb17218));
  const __mmask16 near = _mm512_mask_cmplt_epi32_mask(reduced, hu, _mm512_set1_epi32(0x3F851592));
  const __mmask16 general = reduced & ~near;
  const __m512 lnHi = _mm512_set1_ps(6.9313812256e-01f), lnLo = _mm512_set1_ps(9.0580006145e-06f);
  const __m512 roundHalf = _mm512_mask_blend_ps(large, _mm512_set1_ps(-0.5f), half);
  const __m512i kGeneral = _mm512_maskz_cvttps_epi32(0xffff, _mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(1.4426950216e+00f), u), roundHalf));
  __m512i k = _mm512_mask_mov_epi32(_mm512_setzero_si512(), general, kGeneral);
  k = _mm512_mask_mov_epi32(k, near, _mm512_set1_epi32(-1));
  const __m512 kf = _mm512_maskz_cvtepi32_ps(0xffff, k);
  // near: hi = u + ln2_hi, lo = -ln2_lo (u < 0); general: hi = u - k ln2_hi, lo = k ln2_lo.
  __m512 hi = _mm512_mask_blend_ps(near, _mm512_sub_ps(u, _mm512_mul_ps(kf, lnHi)), _mm512_add_ps(u, lnHi));
  __m512 lo = _mm512_mask_blend_ps(near, _mm512_mul_ps(kf, lnLo), _mm512_sub_ps(_mm512_setzero_ps(), lnLo));
  const __m512 xr = _mm512_mask_blend_ps(reduced, u, _mm512_sub_ps(hi, lo));
  const __m512 c = _mm512_maskz_mov_ps(reduced, _mm512_sub_ps(_mm512_sub_ps(hi, xr), lo));
  const __m512 hfx = _mm512_mul_ps(half, xr), hxs = _mm512_mul_ps(xr, hfx);
  __m512 q = _mm512_mul_ps(hxs, _mm512_set1_ps(-2.0109921195e-07f));
  q = _mm512_mul_ps(hxs, _mm512_add_ps(_mm512_set1_ps(4.0082177293e-06f), q));
  q = _mm512_mul_ps(hxs, _mm512_add_ps(_mm512_set1_ps(-7.9365076090e-05f), q));
  q = _mm512_mul_ps(hxs, _mm512_add_ps(_mm512_set1_ps(1.5873016091e-03f), q));
  q = _mm512_mul_ps(hxs, _mm512_add_ps(_mm512_set1_ps(-3.3333335072e-02f), q));
  const __m512 r1 = _mm512_add_ps(one, q);
  const __m512 t = _mm512_sub_ps(_mm512_set1_ps(3.0f), _mm512_mul_ps(r1, hfx));
  __m512 e = _mm512_mul_ps(hxs, _mm512_div_ps(_mm512_sub_ps(r1, t), _mm512_sub_ps(_mm512_set1_ps(6.0f), _mm512_mul_ps(xr, t))));
  // k = 0.
  __m512 m = _mm512_sub_ps(xr, _mm512_sub_ps(_mm512_mul_ps(xr, e), hxs));
  e = _mm512_sub_ps(_mm512_sub_ps(_mm512_mul_ps(xr, _mm512_sub_ps(e, c)), c), hxs);
  // k = -1.
  m = _mm512_mask_blend_ps(near, m, _mm512_sub_ps(_mm512_mul_ps(half, _mm512_sub_ps(xr, e)), half));
  // k <= -2 or k > 56: 1 - (e - x) scaled by 2^k, less one; 2 <= k < 23: (1 - 2^-k) - (e - x)
  // scaled; 23 <= k <= 56: (x - (e + 2^-k)) + 1 scaled.
  const __m512i k23 = _mm512_maskz_slli_epi32(0xffff, k, 23);
  const __m512 outer = _mm512_sub_ps(addExponent(k23, _mm512_sub_ps(one, _mm512_sub_ps(e, xr))), one);
  const __m512 low = _mm512_castsi512_ps(_mm512_sub_epi32(_mm512_set1_epi32(0x3f800000), _mm512_maskz_srlv_epi32(0xffff, _mm512_set1_epi32(0x1000000), k)));
  const __m512 small = addExponent(k23, _mm512_sub_ps(low, _mm512_sub_ps(e, xr)));
  const __m512 tiny = _mm512_castsi512_ps(_mm512_maskz_slli_epi32(0xffff, _mm512_sub_epi32(_mm512_set1_epi32(0x7f), k), 23));
  const __m512 mid = addExponent(k23, _mm512_add_ps(_mm512_sub_ps(xr, _mm512_add_ps(e, tiny)), one));
  const __mmask16 kSmall = general & _mm512_cmpge_epi32_mask(k, _mm512_set1_epi32(2)) & _mm512_cmplt_epi32_mask(k, _mm512_set1_epi32(23));
  const __mmask16 kMid = general & _mm512_cmpge_epi32_mask(k, _mm512_set1_epi32(23)) & _mm512_cmple_epi32_mask(k, _mm512_set1_epi32(56));
  const __mmask16 kOuter = general & ~kSmall & ~kMid;
  m = _mm512_mask_blend_ps(kOuter, m, outer);
  m = _mm512_mask_blend_ps(kSmall, m, small);
  m = _mm512_mask_blend_ps(kMid, m, mid);
  // expm1 below 2^-25 in magnitude is its argument.
  m = _mm512_mask_blend_ps(_mm512_cmplt_epi32_mask(hu, _mm512_set1_epi32(0x33000000)), m, u);
  // tanh: 1 - 2 / (t + 2) above one, -t / (t + 2) below, with the sign of x.
  const __m512 denominator = _mm512_add_ps(m, two);
  const __m512 z = _mm512_mask_blend_ps(large, _mm512_div_ps(_mm512_sub_ps(_mm512_setzero_ps(), m), denominator),
                                        _mm512_sub_ps(one, _mm512_div_ps(two, denominator)));
  const __m512i sign = _mm512_and_si512(vi, _mm512_set1_epi32(static_cast<int>(0x80000000u)));
  return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(z), sign));
}

// Whole runs of sixteen (returns how many values it did); a run holding a value outside that
// range (or NaN) goes to std::tanh.
__attribute__((target("avx512f"))) int64_t tanhLibraryRun(const float* x, float* out, int64_t n) {
  int64_t k = 0;
  const __m512i magnitudeBits = _mm512_set1_epi32(0x7fffffff);
  for (; k + 16 <= n; k += 16) {
    const __m512 v = _mm512_loadu_ps(x + k);
    const __m512i ai = _mm512_and_si512(_mm512_castps_si512(v), magnitudeBits);
    // 2^-55 <= |x| < 22 in every lane, else the library for these sixteen.
    const __mmask16 inside =
        _mm512_cmpge_epi32_mask(ai, _mm512_set1_epi32(0x24000000)) & _mm512_cmplt_epi32_mask(ai, _mm512_set1_epi32(0x41b00000));
    if (inside != 0xffff) {
      for (int l = 0; l < 16; ++l) out[k + l] = std::tanh(x[k + l]);
      continue;
    }
    _mm512_storeu_ps(out + k, tanhLibraryAvx512(v));
  }
  return k;
}

// Whether the sixteen-lane form gives std::tanh's bits here: over a sweep of the range it
// handles and the edges of its branches. Another C library's tanhf keeps the library's own.
bool tanhLanesMatchLibrary() {
  if (!__builtin_cpu_supports("avx512f")) return false;
  std::vector<float> x;
  for (uint32_t bits = 0x24000000; bits < 0x41b00000; bits += 0x1357) {
    float v;
    std::memcpy(&v, &bits, 4);
    x.push_back(v);
    x.push_back(-v);
  }
  for (float edge : {0.17328679f, 0.34657359f, 0.5198604f, 0.99999994f, 1.0f, 1.0000001f, 11.5f, 19.2f, 19.5f, 21.999998f})
    x.push_back(edge), x.push_back(-edge);
  while (x.size() % 16) x.push_back(0.5f);
  std::vector<float> got(x.size());
  tanhLibraryRun(x.data(), got.data(), static_cast<int64_t>(x.size()));
  for (size_t k = 0; k < x.size(); ++k) {
    const float want = std::tanh(x[k]);
    if (std::memcmp(&want, &got[k], 4) != 0) return false;
  }
  return true;
}
#endif

}  // namespace

void tanhLibraryFloats(const float* x, float* out, int64_t n) {
  int64_t k = 0;
#if defined(__x86_64__)
  static const bool ok = tanhLanesMatchLibrary();
  if (ok && kernel::productLanes() == 16) k = tanhLibraryRun(x, out, n);
#endif
  for (; k < n; ++k) out[k] = std::tanh(x[k]);
}

}  // namespace coreml::rt
