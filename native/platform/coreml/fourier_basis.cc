#include "platform/coreml/fourier_basis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/coreml/compute.h"
#include "platform/coreml/gemm_kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace coreml::rt {

std::optional<FourierBasis> findFourierBasis(const float* weight, int64_t rows, int64_t length) {
  if (rows < 2 || rows % 2 != 0 || length < 2 || rows / 2 > length / 2 + 1 || !RealFft::supports(length)) return std::nullopt;
  const int64_t bins = rows / 2;
  FourierBasis b;
  b.length = length;
  b.bins = bins;
  b.window.assign(weight, weight + length);  // the cosine of frequency 0
  double largest = 0;
  for (int64_t k = 0; k < rows * length; ++k) {
    if (!std::isfinite(weight[k])) return std::nullopt;
  }
  for (float v : b.window) largest = std::max(largest, std::fabs(static_cast<double>(v)));
  if (largest == 0) return std::nullopt;
  const double tolerance = std::ldexp(largest, -20);
  std::vector<double> cosine(static_cast<size_t>(length)), sine(cosine.size());
  for (int64_t i = 0; i < length; ++i) {
    const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length);
    cosine[i] = std::cos(angle);
    sine[i] = std::sin(angle);
  }
  // The sine rows' sign, from the first frequency that has one.
  if (bins > 1) {
    double dot = 0;
    for (int64_t j = 0; j < length; ++j) dot += weight[(bins + 1) * length + j] * b.window[j] * sine[j % length];
    b.sinSign = dot < 0 ? -1.0f : 1.0f;
  }
  for (int64_t k = 0; k < bins; ++k) {
    const float* cosRow = weight + k * length;
    const float* sinRow = weight + (bins + k) * length;
    for (int64_t j = 0; j < length; ++j) {
      const int64_t at = k * j % length;
      const double w = b.window[j];
      if (std::fabs(cosRow[j] - w * cosine[at]) > tolerance || std::fabs(sinRow[j] - b.sinSign * w * sine[at]) > tolerance)
        return std::nullopt;
    }
  }
  return b;
}

namespace {

#if defined(__x86_64__)
// Eight frames of n samples (n a multiple of 8), each times the window, into the lanes (rows of
// `rowFloats`): 8 x 8 blocks turned round in registers.
__attribute__((target("avx2"))) void windowedLanes(const float* const* frames, const float* window, int64_t n, float* lanes,
                                                   int64_t rowFloats) {
  for (int64_t j = 0; j < n; j += 8) {
    const __m256 w = _mm256_loadu_ps(window + j);
    __m256 r[8];
    for (int l = 0; l < 8; ++l) r[l] = _mm256_mul_ps(_mm256_loadu_ps(frames[l] + j), w);
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    float* o = lanes + rowFloats * j;
    _mm256_storeu_ps(o + 0 * rowFloats, _mm256_permute2f128_ps(u0, u4, 0x20));
    _mm256_storeu_ps(o + 1 * rowFloats, _mm256_permute2f128_ps(u1, u5, 0x20));
    _mm256_storeu_ps(o + 2 * rowFloats, _mm256_permute2f128_ps(u2, u6, 0x20));
    _mm256_storeu_ps(o + 3 * rowFloats, _mm256_permute2f128_ps(u3, u7, 0x20));
    _mm256_storeu_ps(o + 4 * rowFloats, _mm256_permute2f128_ps(u0, u4, 0x31));
    _mm256_storeu_ps(o + 5 * rowFloats, _mm256_permute2f128_ps(u1, u5, 0x31));
    _mm256_storeu_ps(o + 6 * rowFloats, _mm256_permute2f128_ps(u2, u6, 0x31));
    _mm256_storeu_ps(o + 7 * rowFloats, _mm256_permute2f128_ps(u3, u7, 0x31));
  }
}
#endif

// One bin of `len` consecutive lanes out: the cosine sums as they are and the sine sums times
// `sign` (each plus its bias when given), four at a time where they are.
typedef float F4 __attribute__((vector_size(16)));
inline void lanesOut(const float* c, const float* s, int64_t len, float sign, float* cosines, float* sines) {
  int64_t i = 0;
  const F4 signs = {sign, sign, sign, sign};
  for (; i + 4 <= len; i += 4) {
    F4 cv, sv;
    std::memcpy(&cv, c + i, sizeof cv);
    std::memcpy(&sv, s + i, sizeof sv);
    sv = signs * sv;
    std::memcpy(cosines + i, &cv, sizeof cv);
    std::memcpy(sines + i, &sv, sizeof sv);
  }
  for (; i < len; ++i) {
    cosines[i] = c[i];
    sines[i] = sign * s[i];
  }
}
inline void lanesOut(const float* c, const float* s, int64_t len, float sign, float cosBias, float sinBias, float* cosines,
                     float* sines) {
  int64_t i = 0;
  const F4 signs = {sign, sign, sign, sign}, cb = {cosBias, cosBias, cosBias, cosBias}, sb = {sinBias, sinBias, sinBias, sinBias};
  for (; i + 4 <= len; i += 4) {
    F4 cv, sv;
    std::memcpy(&cv, c + i, sizeof cv);
    std::memcpy(&sv, s + i, sizeof sv);
    cv = cv + cb;
    sv = signs * sv + sb;
    std::memcpy(cosines + i, &cv, sizeof cv);
    std::memcpy(sines + i, &sv, sizeof sv);
  }
  for (; i < len; ++i) {
    cosines[i] = c[i] + cosBias;
    sines[i] = sign * s[i] + sinBias;
  }
}

#if defined(__x86_64__)
// Bins [0, 4 floor(bins / 4)) of sixteen frames that are four batch entries' four frames (T = 4),
// as lanesOut writes them: four bins' registers turned round by quarters, so that each entry's
// four frames of four bins go out in one store (entries `entryFloats` apart, sines `bins` rows
// of four after the cosines). Returns the bins written.
// Quarters of a and b as the selector says (_mm512_shuffle_f32x4 without its undefined source,
// which GCC 12 takes for an uninitialized value).
#define quarters(a, b, selector) _mm512_maskz_shuffle_f32x4(0xFFFF, a, b, selector)
__attribute__((target("avx512f"))) int64_t quadBinsOut(const float* re, const float* im, int64_t bins, float sign,
                                                       const float* bias, float* out, int64_t entryFloats) {
  constexpr int64_t W = RealFft::kWideLanes;
  const __m512 signs = _mm512_set1_ps(sign);
  int64_t k = 0;
  for (; k + 4 <= bins; k += 4)
    for (int part = 0; part < 2; ++part) {
      const float* from = (part ? im : re) + W * k;
      __m512 r[4];
      for (int i = 0; i < 4; ++i) {
        r[i] = _mm512_loadu_ps(from + W * i);
        if (part) r[i] = _mm512_mul_ps(signs, r[i]);
        if (bias) r[i] = _mm512_add_ps(r[i], _mm512_set1_ps(bias[part * bins + k + i]));
      }
      const __m512 t0 = quarters(r[0], r[1], 0x44), t1 = quarters(r[0], r[1], 0xEE);
      const __m512 t2 = quarters(r[2], r[3], 0x44), t3 = quarters(r[2], r[3], 0xEE);
      float* to = out + part * bins * 4 + 4 * k;
      _mm512_storeu_ps(to, quarters(t0, t2, 0x88));
      _mm512_storeu_ps(to + entryFloats, quarters(t0, t2, 0xDD));
      _mm512_storeu_ps(to + 2 * entryFloats, quarters(t1, t3, 0x88));
      _mm512_storeu_ps(to + 3 * entryFloats, quarters(t1, t3, 0xDD));
    }
  return k;
}
#undef quarters
#endif
}  // namespace

int64_t spectrumScratchFloats(const SpectrumConv& conv) { return RealFft::kWideLanes * (conv.basis.length + 2 * conv.basis.bins); }

void spectrumConv(const SpectrumConv& conv, const float* x, int64_t N, int64_t L, int64_t stride, int64_t padBefore, int64_t T,
                  const float* bias, float* out, float* scratch) {
  // Frames side by side: sixteen where the processor's registers take them, else eight.
  const int64_t laneCount = RealFft::lanes();
  const int64_t n = conv.basis.length, bins = conv.basis.bins, frames = N * T, groups = (frames + laneCount - 1) / laneCount;
  const float* window = conv.basis.window.data();
  const float sinSign = conv.basis.sinSign;
  auto run = [&](int64_t begin, int64_t end, float* buffer) {
    float* lanes = buffer;
    float* re = lanes + laneCount * n;
    float* im = re + laneCount * bins;
    for (int64_t group = begin; group < end; ++group) {
      const int64_t first = group * laneCount, count = std::min(laneCount, frames - first);
      // The windowed frames side by side (zeros outside x and past the last frame).
      bool whole = count == laneCount && n % 8 == 0;
      const float* starts[RealFft::kWideLanes];
      for (int64_t l = 0; whole && l < count; ++l) {
        const int64_t entry = (first + l) / T, t = (first + l) % T, start = t * stride - padBefore;
        whole = start >= 0 && start + n <= L;
        starts[l] = x + entry * L + start;
      }
#if defined(__x86_64__)
      if (whole && kernel::hasAvx2Fma()) {
        for (int64_t l = 0; l < laneCount; l += 8) windowedLanes(starts + l, window, n, lanes + l, laneCount);
      } else
#endif
      {
        std::fill(lanes, lanes + laneCount * n, 0.0f);
        for (int64_t l = 0; l < count; ++l) {
          const int64_t entry = (first + l) / T, t = (first + l) % T, start = t * stride - padBefore;
          const float* signal = x + entry * L;
          for (int64_t j = std::max<int64_t>(0, -start), stop = std::min(n, L - start); j < stop; ++j)
            lanes[laneCount * j + l] = signal[start + j] * window[j];
        }
      }
      conv.fft.forward(lanes, re, im, bins, laneCount);
      // Lanes of one batch entry's consecutive frames go out together.
      // Sixteen frames that are four entries' four: their first bins four at a time.
      int64_t done = 0;
#if defined(__x86_64__)
      if (laneCount == RealFft::kWideLanes && T == 4 && count == laneCount)
        done = quadBinsOut(re, im, bins, -sinSign, bias, out + first / T * 2 * bins * T, 2 * bins * T);
#endif
      for (int64_t l = 0; l < count;) {
        const int64_t entry = (first + l) / T, t = (first + l) % T, len = std::min(count - l, T - t);
        float* cosines = out + entry * 2 * bins * T + t;
        float* sines = cosines + bins * T;
        // sum x_j w_j sin(2 pi k j / n) is minus the transform's imaginary part.
        if (bias) {
          for (int64_t k = done; k < bins; ++k)
            lanesOut(re + laneCount * k + l, im + laneCount * k + l, len, -sinSign, bias[k], bias[bins + k], cosines + k * T, sines + k * T);
        } else {
          for (int64_t k = done; k < bins; ++k)
            lanesOut(re + laneCount * k + l, im + laneCount * k + l, len, -sinSign, cosines + k * T, sines + k * T);
        }
        l += len;
      }
    }
  };
  // Groups of frames side by side once there are enough of them.
  const int64_t grain = std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int64_t>(1, laneCount * n));
  if (scratch && (computeWidth() == 1 || groups <= grain)) {
    run(0, groups, scratch);
    return;
  }
  parallelFor(groups, grain, [&](int64_t begin, int64_t end) {
    std::vector<float> own(static_cast<size_t>(spectrumScratchFloats(conv)));
    run(begin, end, own.data());
  });
}

}  // namespace coreml::rt
