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
// Dot products of rows [begin, end) of W with R vectors x_r (X + r * ldx), each W row read once
// for all of them: eight lanes, four accumulators per vector, lanes summed in a fixed order, so a
// value never depends on how rows were split or on how many vectors share the pass.
template <int R>
__attribute__((target("avx2,fma"))) void dotRowsAvx2(int64_t begin, int64_t end, int64_t cols, const float* W, int64_t ldw,
                                                     const float* X, int64_t ldx, float alpha, float beta, float* Y,
                                                     int64_t ldy) {
  for (int64_t i = begin; i < end; ++i) {
    const float* w = W + i * ldw;
    __m256 acc[R][4];
    for (int r = 0; r < R; ++r)
      for (int a = 0; a < 4; ++a) acc[r][a] = _mm256_setzero_ps();
    int64_t k = 0;
    for (; k + 32 <= cols; k += 32) {
      const __m256 w0 = _mm256_loadu_ps(w + k), w1 = _mm256_loadu_ps(w + k + 8), w2 = _mm256_loadu_ps(w + k + 16),
                   w3 = _mm256_loadu_ps(w + k + 24);
      for (int r = 0; r < R; ++r) {
        const float* x = X + r * ldx + k;
        acc[r][0] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x), acc[r][0]);
        acc[r][1] = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x + 8), acc[r][1]);
        acc[r][2] = _mm256_fmadd_ps(w2, _mm256_loadu_ps(x + 16), acc[r][2]);
        acc[r][3] = _mm256_fmadd_ps(w3, _mm256_loadu_ps(x + 24), acc[r][3]);
      }
    }
    for (; k + 8 <= cols; k += 8) {
      const __m256 w0 = _mm256_loadu_ps(w + k);
      for (int r = 0; r < R; ++r) acc[r][0] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(X + r * ldx + k), acc[r][0]);
    }
    for (int r = 0; r < R; ++r) {
      alignas(32) float lanes[8];
      _mm256_store_ps(lanes, _mm256_add_ps(_mm256_add_ps(acc[r][0], acc[r][1]), _mm256_add_ps(acc[r][2], acc[r][3])));
      float sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
      const float* x = X + r * ldx;
      for (int64_t t = k; t < cols; ++t) sum = std::fma(w[t], x[t], sum);
      float& y = Y[r * ldy + i];
      if (alpha != 1.0f) sum *= alpha;
      y = beta == 0.0f ? sum : sum + beta * y;
    }
  }
}

// Columns [0, N rounded down to 8) of one row of axpyRows: eight columns a vector, four vectors
// at a time. Returns the first column left for the scalar loop.
template <typename Finish>
__attribute__((target("avx2,fma"))) int64_t axpyColumnsAvx2(int64_t N, int64_t K, const float* a, const float* B, int64_t ldb,
                                                           const Finish& finish, float* c) {
  int64_t j = 0;
  for (; j + 8 <= N;) {
    const int vectors = static_cast<int>(std::min<int64_t>(4, (N - j) / 8));
    __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int64_t k = 0; k < K; ++k) {
      const __m256 ak = _mm256_set1_ps(a[k]);
      const float* row = B + k * ldb + j;
      for (int q = 0; q < vectors; ++q) acc[q] = _mm256_fmadd_ps(ak, _mm256_loadu_ps(row + 8 * q), acc[q]);
    }
    for (int q = 0; q < vectors; ++q) {
      alignas(32) float sums[8];
      _mm256_store_ps(sums, acc[q]);
      for (int l = 0; l < 8; ++l) finish(sums[l], c[j + 8 * q + l]);
    }
    j += 8 * vectors;
  }
  return j;
}
#endif

// Rows [begin, end) of Y_r = alpha * W x_r + beta * Y_r for `vectors` vectors.
void dotRows(int64_t vectors, int64_t begin, int64_t end, int64_t cols, const float* W, int64_t ldw, const float* X,
             int64_t ldx, float alpha, float beta, float* Y, int64_t ldy) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel::hasAvx2Fma()) {
    for (int64_t r = 0; r < vectors;) {
      const int64_t left = vectors - r;
      const float* x = X + r * ldx;
      float* y = Y + r * ldy;
      if (left >= 4) dotRowsAvx2<4>(begin, end, cols, W, ldw, x, ldx, alpha, beta, y, ldy);
      else if (left == 3) dotRowsAvx2<3>(begin, end, cols, W, ldw, x, ldx, alpha, beta, y, ldy);
      else if (left == 2) dotRowsAvx2<2>(begin, end, cols, W, ldw, x, ldx, alpha, beta, y, ldy);
      else dotRowsAvx2<1>(begin, end, cols, W, ldw, x, ldx, alpha, beta, y, ldy);
      r += std::min<int64_t>(left, 4);
    }
    return;
  }
#endif
  for (int64_t r = 0; r < vectors; ++r) {
    for (int64_t i = begin; i < end; ++i) {
      float sum = 0.0f;
      for (int64_t k = 0; k < cols; ++k) sum = std::fma(W[i * ldw + k], X[r * ldx + k], sum);
      if (alpha != 1.0f) sum *= alpha;
      float& y = Y[r * ldy + i];
      y = beta == 0.0f ? sum : sum + beta * y;
    }
  }
}

// C [M, N] = alpha * A B + beta * C for a row-major B [K, N], B's rows read in turn: each value
// one fused multiply-add chain in k order from zero, combined with C as gemmSingle does, so the
// bits are gemmSingle's without packing B.
void axpyRows(int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda, const float* B, int64_t ldb,
              float beta, float* C, int64_t ldc) {
  auto finish = [&](float sum, float& c) { c = kernel::combine(alpha, sum, beta, c); };
  for (int64_t m = 0; m < M; ++m) {
    const float* a = A + m * lda;
    float* c = C + m * ldc;
    int64_t j = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (kernel::hasAvx2Fma()) j = axpyColumnsAvx2(N, K, a, B, ldb, finish, c);
#endif
    for (; j < N; ++j) {
      float sum = 0.0f;
      for (int64_t k = 0; k < K; ++k) sum = std::fma(a[k], B[k * ldb + j], sum);
      finish(sum, c[j]);
    }
  }
}

// Rows of the product in pieces side by side on the pool once it is large enough.
void dotRowsPooled(int64_t vectors, int64_t rows, int64_t cols, const float* W, int64_t ldw, const float* X, int64_t ldx,
                   float alpha, float beta, float* Y, int64_t ldy) {
  const double macs = static_cast<double>(vectors) * static_cast<double>(rows) * static_cast<double>(cols);
  if (computeWidth() == 1 || macs < kPooledGemvMacs) {
    dotRows(vectors, 0, rows, cols, W, ldw, X, ldx, alpha, beta, Y, ldy);
    return;
  }
  parallelFor(rows, std::max<int64_t>(16, kGemvPieceMacs / std::max<int64_t>(1, vectors * cols)), [&](int64_t begin, int64_t end) {
    dotRows(vectors, begin, end, cols, W, ldw, X, ldx, alpha, beta, Y, ldy);
  });
}

}  // namespace

void gemv(int64_t rows, int64_t cols, const float* W, int64_t ldw, const float* x, float beta, float* y) {
  if (rows <= 0) return;
  if (computeWidth() == 1) {
    cblas_sgemv(CblasRowMajor, CblasNoTrans, static_cast<int>(rows), static_cast<int>(cols), 1.0f, W, static_cast<int>(ldw),
                x, 1, beta, y, 1);
    return;
  }
  dotRowsPooled(1, rows, cols, W, ldw, x, cols, 1.0f, beta, y, rows);
}

void gemmFewRows(int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda, const float* W, int64_t ldw,
                 float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  dotRowsPooled(M, N, K, W, ldw, A, lda, alpha, beta, C, ldc);
}

void gemmFewRowsSingle(bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda, const float* B,
                       int64_t ldb, float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  if (transB) dotRows(M, 0, N, K, B, ldb, A, lda, alpha, beta, C, ldc);
  else axpyRows(M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}

}  // namespace coreml::rt
