// One-row products (y = W x) at more than one thread.

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "platform/coreml/compute.h"
#include "platform/coreml/gemm_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// A one-row product goes to the pool from this many multiply-adds, in pieces of at least
// kGemvPieceMacs. Measured at eight threads: handing out a job costs 6-8 us when the workers are
// awake (100 us or more when they sleep); 512 x 128 gained nothing pooled, 1024 x 256 ran 2x
// faster and larger ones 3-5x.
constexpr double kPooledGemvMacs = 1 << 17;
constexpr int64_t kGemvPieceMacs = 1 << 15;

#if defined(__x86_64__) || defined(__i386__)
// Dot products of rows [begin, end) of W with x: eight lanes, four accumulators, lanes summed
// in a fixed order, so a row's value never depends on how rows were split.
__attribute__((target("avx2,fma"))) void gemvRowsAvx2(int64_t begin, int64_t end, int64_t cols, const float* W, int64_t ldw,
                                                      const float* x, float beta, float* y) {
  for (int64_t i = begin; i < end; ++i) {
    const float* w = W + i * ldw;
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
    int64_t k = 0;
    for (; k + 32 <= cols; k += 32) {
      a0 = _mm256_fmadd_ps(_mm256_loadu_ps(w + k), _mm256_loadu_ps(x + k), a0);
      a1 = _mm256_fmadd_ps(_mm256_loadu_ps(w + k + 8), _mm256_loadu_ps(x + k + 8), a1);
      a2 = _mm256_fmadd_ps(_mm256_loadu_ps(w + k + 16), _mm256_loadu_ps(x + k + 16), a2);
      a3 = _mm256_fmadd_ps(_mm256_loadu_ps(w + k + 24), _mm256_loadu_ps(x + k + 24), a3);
    }
    for (; k + 8 <= cols; k += 8) a0 = _mm256_fmadd_ps(_mm256_loadu_ps(w + k), _mm256_loadu_ps(x + k), a0);
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, _mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3)));
    float sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; k < cols; ++k) sum = std::fma(w[k], x[k], sum);
    y[i] = beta == 0.0f ? sum : sum + beta * y[i];
  }
}
#endif

void gemvRows(int64_t begin, int64_t end, int64_t cols, const float* W, int64_t ldw, const float* x, float beta, float* y) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel::hasAvx2Fma()) {
    gemvRowsAvx2(begin, end, cols, W, ldw, x, beta, y);
    return;
  }
#endif
  for (int64_t i = begin; i < end; ++i) {
    float sum = 0.0f;
    for (int64_t k = 0; k < cols; ++k) sum = std::fma(W[i * ldw + k], x[k], sum);
    y[i] = beta == 0.0f ? sum : sum + beta * y[i];
  }
}

}  // namespace

void gemv(int64_t rows, int64_t cols, const float* W, int64_t ldw, const float* x, float beta, float* y) {
  if (rows <= 0) return;
  if (computeWidth() == 1) {
    cblas_sgemv(CblasRowMajor, CblasNoTrans, static_cast<int>(rows), static_cast<int>(cols), 1.0f, W, static_cast<int>(ldw),
                x, 1, beta, y, 1);
    return;
  }
  if (static_cast<double>(rows) * static_cast<double>(cols) < kPooledGemvMacs) {
    gemvRows(0, rows, cols, W, ldw, x, beta, y);
    return;
  }
  parallelFor(rows, std::max<int64_t>(16, kGemvPieceMacs / std::max<int64_t>(1, cols)),
              [&](int64_t begin, int64_t end) { gemvRows(begin, end, cols, W, ldw, x, beta, y); });
}

}  // namespace coreml::rt
