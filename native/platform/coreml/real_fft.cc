#include "platform/coreml/real_fft.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/coreml/gemm_kernel.h"

namespace coreml::rt {
namespace {

// Eight or sixteen lanes; compiled to one AVX or AVX-512 register where the function is built
// for it. The helpers that take or return one are always inlined, so the vector ABI of a call
// never comes up. Each lane goes through the same operations at either width: the same bits.
typedef float V8 __attribute__((vector_size(32)));
typedef float V16 __attribute__((vector_size(64)));
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
inline __attribute__((always_inline)) V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
inline __attribute__((always_inline)) void store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
inline __attribute__((always_inline)) V splat(float x) {
  return V{} + x;
}

// Factors of a transform length, fours first: an empty list when one is above 7.
std::vector<int64_t> factors(int64_t n) {
  std::vector<int64_t> out;
  while (n % 4 == 0) out.push_back(4), n /= 4;
  for (int64_t p : {2, 3, 5, 7})
    while (n % p == 0) out.push_back(p), n /= p;
  if (n != 1) out.clear();
  return out;
}

// e^(-2 pi i k / n), from the angle reduced to [0, 2 pi) in double.
void unitRoot(int64_t k, int64_t n, float* re, float* im) {
  const double angle = -2.0 * M_PI * static_cast<double>(k % n) / static_cast<double>(n);
  *re = static_cast<float>(std::cos(angle));
  *im = static_cast<float>(std::sin(angle));
}

template <typename V>
struct Lanes {
  V* re;
  V* im;
};

// y = b * (wr + i wi), by components.
#define ORVIK_TWIDDLE(yr, yi, br, bi, wr, wi) \
  do {                                       \
    yr = (br) * (wr) - (bi) * (wi);          \
    yi = (br) * (wi) + (bi) * (wr);          \
  } while (0)

// One Stockham stage: x holds `span`-point transforms interleaved at stride s; each splits into
// `radix` transforms of span / radix points into y, in order, with no reordering pass after.
// Radix 2 and 4 in registers; the small odd radices as sums over the radix's roots.
template <int64_t Radix, typename V>
inline __attribute__((always_inline)) void stage(int64_t span, int64_t s, int64_t radix, const float* twRe, const float* twIm,
                                                 const float* rootRe, const float* rootIm, Lanes<V> x, Lanes<V> y) {
  const int64_t p = Radix ? Radix : radix, m = span / p;
  for (int64_t q = 0; q < m; ++q) {
    const float* tr = twRe + q * p;
    const float* ti = twIm + q * p;
    const V* xr = x.re + s * q;
    const V* xi = x.im + s * q;
    V* yr = y.re + s * p * q;
    V* yi = y.im + s * p * q;
    const int64_t in = s * m;  // from one input of a butterfly to the next
    if constexpr (Radix == 2) {
      const V w1r = splat<V>(tr[1]), w1i = splat<V>(ti[1]);
      for (int64_t t = 0; t < s; ++t) {
        const V a0r = xr[t], a0i = xi[t], a1r = xr[t + in], a1i = xi[t + in];
        yr[t] = a0r + a1r;
        yi[t] = a0i + a1i;
        ORVIK_TWIDDLE(yr[t + s], yi[t + s], a0r - a1r, a0i - a1i, w1r, w1i);
      }
    } else if constexpr (Radix == 4) {
      const V w1r = splat<V>(tr[1]), w1i = splat<V>(ti[1]), w2r = splat<V>(tr[2]), w2i = splat<V>(ti[2]), w3r = splat<V>(tr[3]),
              w3i = splat<V>(ti[3]);
      for (int64_t t = 0; t < s; ++t) {
        const V a0r = xr[t], a0i = xi[t], a1r = xr[t + in], a1i = xi[t + in];
        const V a2r = xr[t + 2 * in], a2i = xi[t + 2 * in], a3r = xr[t + 3 * in], a3i = xi[t + 3 * in];
        const V t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
        const V t2r = a1r + a3r, t2i = a1i + a3i, t3r = a1r - a3r, t3i = a1i - a3i;
        yr[t] = t0r + t2r;
        yi[t] = t0i + t2i;
        ORVIK_TWIDDLE(yr[t + s], yi[t + s], t1r + t3i, t1i - t3r, w1r, w1i);          // t1 - i t3
        ORVIK_TWIDDLE(yr[t + 2 * s], yi[t + 2 * s], t0r - t2r, t0i - t2i, w2r, w2i);  // t0 - t2
        ORVIK_TWIDDLE(yr[t + 3 * s], yi[t + 3 * s], t1r - t3i, t1i + t3r, w3r, w3i);  // t1 + i t3
      }
    } else {
      for (int64_t t = 0; t < s; ++t) {
        V ar[8], ai[8];
        for (int64_t j = 0; j < p; ++j) ar[j] = xr[t + j * in], ai[j] = xi[t + j * in];
        for (int64_t r = 0; r < p; ++r) {
          V sr = ar[0], si = ai[0];
          for (int64_t j = 1; j < p; ++j) {
            const int64_t e = j * r % p;
            const V wr = splat<V>(rootRe[e]), wi = splat<V>(rootIm[e]);
            sr += ar[j] * wr - ai[j] * wi;
            si += ar[j] * wi + ai[j] * wr;
          }
          if (r == 0) {
            yr[t] = sr;
            yi[t] = si;
          } else {
            ORVIK_TWIDDLE(yr[t + r * s], yi[t + r * s], sr, si, splat<V>(tr[r]), splat<V>(ti[r]));
          }
        }
      }
    }
  }
}
#undef ORVIK_TWIDDLE

}  // namespace

bool RealFft::supports(int64_t n) { return n >= 2 && (n % 2 ? !factors(n).empty() : n == 2 || !factors(n / 2).empty()); }

RealFft::RealFft(int64_t n) : n_(n), points_(n % 2 ? n : n / 2) {
  int64_t span = points_;
  for (int64_t p : factors(points_)) {
    Stage st;
    st.radix = p;
    st.span = span;
    const int64_t m = span / p;
    st.twRe.resize(static_cast<size_t>(m * p));
    st.twIm.resize(st.twRe.size());
    for (int64_t q = 0; q < m; ++q)
      for (int64_t r = 0; r < p; ++r) unitRoot(q * r, span, &st.twRe[q * p + r], &st.twIm[q * p + r]);
    st.rootRe.resize(static_cast<size_t>(p));
    st.rootIm.resize(st.rootRe.size());
    for (int64_t r = 0; r < p; ++r) unitRoot(r, p, &st.rootRe[r], &st.rootIm[r]);
    stages_.push_back(std::move(st));
    span = m;
  }
  if (n % 2 == 0) {
    unRe_.resize(static_cast<size_t>(n / 2 + 1));
    unIm_.resize(unRe_.size());
    for (int64_t k = 0; k <= n / 2; ++k) unitRoot(k, n, &unRe_[k], &unIm_[k]);
  }
}

namespace {

template <typename V, typename Stages>
inline __attribute__((always_inline)) void transform(int64_t n, int64_t points, const Stages& stages, const float* unRe,
                                                     const float* unIm, const float* frames, float* re, float* im,
                                                     int64_t bins) {
  constexpr int64_t W = sizeof(V) / sizeof(float);
  // Four arrays of `points` vectors, aligned for them.
  thread_local std::vector<float> work;
  work.resize(static_cast<size_t>(4 * points * W + W));
  const auto address = reinterpret_cast<uintptr_t>(work.data());
  V* lanes = reinterpret_cast<V*>(address + (-address & (sizeof(V) - 1)));
  Lanes<V> x{lanes, lanes + points}, y{lanes + 2 * points, lanes + 3 * points};
  const bool even = n % 2 == 0;
  for (int64_t j = 0; j < points; ++j) {
    x.re[j] = even ? load<V>(frames + 2 * W * j) : load<V>(frames + W * j);
    x.im[j] = even ? load<V>(frames + 2 * W * j + W) : splat<V>(0.0f);
  }
  int64_t s = 1;
  for (const auto& st : stages) {
    const float *twRe = st.twRe.data(), *twIm = st.twIm.data(), *rootRe = st.rootRe.data(), *rootIm = st.rootIm.data();
    switch (st.radix) {
      case 4: stage<4, V>(st.span, s, 4, twRe, twIm, rootRe, rootIm, x, y); break;
      case 2: stage<2, V>(st.span, s, 2, twRe, twIm, rootRe, rootIm, x, y); break;
      default: stage<0, V>(st.span, s, st.radix, twRe, twIm, rootRe, rootIm, x, y); break;
    }
    std::swap(x, y);
    s *= st.radix;
  }
  if (!even) {
    for (int64_t k = 0; k < bins; ++k) {
      store(re + W * k, x.re[k]);
      store(im + W * k, x.im[k]);
    }
    return;
  }
  // The even and odd samples went in as one complex sequence z: X_k = E_k + e^(-2 pi i k / n) O_k
  // with E_k = (Z_k + conj Z_(m-k)) / 2 and O_k = -i (Z_k - conj Z_(m-k)) / 2.
  const V half = splat<V>(0.5f);
  for (int64_t k = 0; k < bins; ++k) {
    const int64_t a = k % points, b = (points - k % points) % points;
    const V zr = x.re[a], zi = x.im[a], cr = x.re[b], ci = -x.im[b];
    const V er = (zr + cr) * half, ei = (zi + ci) * half;
    const V orr = (zi - ci) * half, oi = (cr - zr) * half;
    const V wr = splat<V>(unRe[k]), wi = splat<V>(unIm[k]);
    store(re + W * k, er + (wr * orr - wi * oi));
    store(im + W * k, ei + (wr * oi + wi * orr));
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void transformAvx2(int64_t n, int64_t points, const std::vector<RealFft::Stage>& stages,
                                                       const float* unRe, const float* unIm, const float* frames, float* re,
                                                       float* im, int64_t bins) {
  transform<V8>(n, points, stages, unRe, unIm, frames, re, im, bins);
}

__attribute__((target("avx512f"))) void transformAvx512(int64_t n, int64_t points, const std::vector<RealFft::Stage>& stages,
                                                        const float* unRe, const float* unIm, const float* frames, float* re,
                                                        float* im, int64_t bins) {
  transform<V16>(n, points, stages, unRe, unIm, frames, re, im, bins);
}
#endif

void transformPortable(int64_t n, int64_t points, const std::vector<RealFft::Stage>& stages, const float* unRe,
                       const float* unIm, const float* frames, float* re, float* im, int64_t bins) {
  transform<V8>(n, points, stages, unRe, unIm, frames, re, im, bins);
}

void transformPortableWide(int64_t n, int64_t points, const std::vector<RealFft::Stage>& stages, const float* unRe,
                           const float* unIm, const float* frames, float* re, float* im, int64_t bins) {
  transform<V16>(n, points, stages, unRe, unIm, frames, re, im, bins);
}

}  // namespace

int64_t RealFft::lanes() { return kernel::productLanes() == 16 ? kWideLanes : kLanes; }

void RealFft::forward(const float* frames, float* re, float* im, int64_t bins, int64_t lanes) const {
  const bool wide = lanes == kWideLanes;
#if defined(__x86_64__)
  if (wide && kernel::productLanes() == 16) {
    transformAvx512(n_, points_, stages_, unRe_.data(), unIm_.data(), frames, re, im, bins);
    return;
  }
  if (!wide && kernel::hasAvx2Fma()) {
    transformAvx2(n_, points_, stages_, unRe_.data(), unIm_.data(), frames, re, im, bins);
    return;
  }
#endif
  if (wide) transformPortableWide(n_, points_, stages_, unRe_.data(), unIm_.data(), frames, re, im, bins);
  else transformPortable(n_, points_, stages_, unRe_.data(), unIm_.data(), frames, re, im, bins);
}

}  // namespace coreml::rt
