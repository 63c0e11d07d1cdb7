#include "platform/coreml/compute.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// Products below this many multiply-adds run on one thread: handing them out costs more than
// threads save.
constexpr double kSmallProductMacs = 4.0e6;

// A one-row product goes to the pool from this many multiply-adds, in pieces of at least
// kGemvPieceMacs. Measured at six threads on a shared machine: handing out pieces costs 15-20 us
// when the workers are awake and 100 us or more when they sleep; 1024 x 256 ran about 2x slower
// pooled than alone, 2048 x 256 and larger 2-4x faster.
constexpr double kPooledGemvMacs = 1 << 19;
constexpr int64_t kGemvPieceMacs = 1 << 17;

// Least multiply-adds per piece of a product split over the pool.
constexpr double kPooledPieceMacs = 1 << 20;

constexpr int64_t kMr = 6, kNr = 16;

// Packs op(A) rows [i0, i0 + 6) into k-major panels of 6 (zero rows past M).
void packA(bool transA, const float* A, int64_t lda, int64_t M, int64_t K, float* out) {
  for (int64_t i0 = 0; i0 < M; i0 += kMr) {
    const int64_t rows = std::min(kMr, M - i0);
    for (int64_t k = 0; k < K; ++k) {
      for (int64_t ii = 0; ii < rows; ++ii) out[ii] = transA ? A[k * lda + i0 + ii] : A[(i0 + ii) * lda + k];
      for (int64_t ii = rows; ii < kMr; ++ii) out[ii] = 0.0f;
      out += kMr;
    }
  }
}

// Packs op(B) columns [j0, j0 + 16) into k-major panels of 16 (zero columns past N).
void packB(bool transB, const float* B, int64_t ldb, int64_t K, int64_t N, float* out) {
  for (int64_t j0 = 0; j0 < N; j0 += kNr) {
    const int64_t cols = std::min(kNr, N - j0);
    for (int64_t k = 0; k < K; ++k) {
      if (!transB && cols == kNr) {
        std::copy(B + k * ldb + j0, B + k * ldb + j0 + kNr, out);
      } else {
        for (int64_t jj = 0; jj < cols; ++jj) out[jj] = transB ? B[(j0 + jj) * ldb + k] : B[k * ldb + j0 + jj];
        for (int64_t jj = cols; jj < kNr; ++jj) out[jj] = 0.0f;
      }
      out += kNr;
    }
  }
}

// One element's final value from its sum.
inline float combine(float alpha, float sum, float beta, float c) {
  const float base = beta == 0.0f ? 0.0f : beta == 1.0f ? c : beta * c;
  return std::fma(alpha, sum, base);
}

void tileScalar(int64_t K, const float* ap, const float* bp, float* sums) {
  for (int64_t x = 0; x < kMr * kNr; ++x) sums[x] = 0.0f;
  for (int64_t k = 0; k < K; ++k, ap += kMr, bp += kNr)
    for (int64_t ii = 0; ii < kMr; ++ii)
      for (int64_t jj = 0; jj < kNr; ++jj) sums[ii * kNr + jj] = std::fma(ap[ii], bp[jj], sums[ii * kNr + jj]);
}

void storeScalar(const float* sums, int64_t rows, int64_t cols, float alpha, float beta, float* C, int64_t ldc) {
  for (int64_t ii = 0; ii < rows; ++ii)
    for (int64_t jj = 0; jj < cols; ++jj) C[ii * ldc + jj] = combine(alpha, sums[ii * kNr + jj], beta, C[ii * ldc + jj]);
}

#if defined(__x86_64__) || defined(__i386__)
bool hasAvx2Fma() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}

// A 6x16 tile: twelve accumulators, one fused multiply-add per element and k, in k order.
// Full tiles are finished in registers; edge tiles leave their sums for the scalar store.
__attribute__((target("avx2,fma"))) void tileAvx2(int64_t K, const float* ap, const float* bp, float alpha, float beta,
                                                  float* C, int64_t ldc, float* sums, bool full) {
  __m256 c00 = _mm256_setzero_ps(), c01 = _mm256_setzero_ps(), c10 = _mm256_setzero_ps(), c11 = _mm256_setzero_ps();
  __m256 c20 = _mm256_setzero_ps(), c21 = _mm256_setzero_ps(), c30 = _mm256_setzero_ps(), c31 = _mm256_setzero_ps();
  __m256 c40 = _mm256_setzero_ps(), c41 = _mm256_setzero_ps(), c50 = _mm256_setzero_ps(), c51 = _mm256_setzero_ps();
  for (int64_t k = 0; k < K; ++k, ap += kMr, bp += kNr) {
    const __m256 b0 = _mm256_loadu_ps(bp), b1 = _mm256_loadu_ps(bp + 8);
    __m256 a = _mm256_broadcast_ss(ap);
    c00 = _mm256_fmadd_ps(a, b0, c00);
    c01 = _mm256_fmadd_ps(a, b1, c01);
    a = _mm256_broadcast_ss(ap + 1);
    c10 = _mm256_fmadd_ps(a, b0, c10);
    c11 = _mm256_fmadd_ps(a, b1, c11);
    a = _mm256_broadcast_ss(ap + 2);
    c20 = _mm256_fmadd_ps(a, b0, c20);
    c21 = _mm256_fmadd_ps(a, b1, c21);
    a = _mm256_broadcast_ss(ap + 3);
    c30 = _mm256_fmadd_ps(a, b0, c30);
    c31 = _mm256_fmadd_ps(a, b1, c31);
    a = _mm256_broadcast_ss(ap + 4);
    c40 = _mm256_fmadd_ps(a, b0, c40);
    c41 = _mm256_fmadd_ps(a, b1, c41);
    a = _mm256_broadcast_ss(ap + 5);
    c50 = _mm256_fmadd_ps(a, b0, c50);
    c51 = _mm256_fmadd_ps(a, b1, c51);
  }
  const __m256 acc[kMr][2] = {{c00, c01}, {c10, c11}, {c20, c21}, {c30, c31}, {c40, c41}, {c50, c51}};
  if (!full) {
    for (int64_t ii = 0; ii < kMr; ++ii) {
      _mm256_storeu_ps(sums + ii * kNr, acc[ii][0]);
      _mm256_storeu_ps(sums + ii * kNr + 8, acc[ii][1]);
    }
    return;
  }
  const __m256 va = _mm256_set1_ps(alpha), vb = _mm256_set1_ps(beta);
  for (int64_t ii = 0; ii < kMr; ++ii) {
    float* row = C + ii * ldc;
    for (int half = 0; half < 2; ++half) {
      __m256 base = _mm256_setzero_ps();
      if (beta == 1.0f) base = _mm256_loadu_ps(row + 8 * half);
      else if (beta != 0.0f) base = _mm256_mul_ps(vb, _mm256_loadu_ps(row + 8 * half));
      _mm256_storeu_ps(row + 8 * half, _mm256_fmadd_ps(va, acc[ii][half], base));
    }
  }
}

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
  if (hasAvx2Fma()) {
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

thread_local std::vector<float> packedA, packedB;
constexpr size_t kKeptPackedFloats = size_t{1} << 20;

}  // namespace

int computeWidth() { return std::max(1, openblas_get_num_threads()); }

void gemmSingle(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
                const float* B, int64_t ldb, float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  const int64_t mPanels = (M + kMr - 1) / kMr, nPanels = (N + kNr - 1) / kNr;
  packedA.resize(static_cast<size_t>(mPanels * kMr * std::max<int64_t>(K, 1)));
  packedB.resize(static_cast<size_t>(nPanels * kNr * std::max<int64_t>(K, 1)));
  packA(transA, A, lda, M, K, packedA.data());
  packB(transB, B, ldb, K, N, packedB.data());
  float sums[kMr * kNr];
#if defined(__x86_64__) || defined(__i386__)
  const bool avx2 = hasAvx2Fma();
#else
  const bool avx2 = false;
#endif
  for (int64_t q = 0; q < nPanels; ++q) {
    const float* bp = packedB.data() + q * kNr * K;
    const int64_t j0 = q * kNr, cols = std::min(kNr, N - j0);
    for (int64_t p = 0; p < mPanels; ++p) {
      const float* ap = packedA.data() + p * kMr * K;
      const int64_t i0 = p * kMr, rows = std::min(kMr, M - i0);
      float* c = C + i0 * ldc + j0;
      const bool full = rows == kMr && cols == kNr;
#if defined(__x86_64__) || defined(__i386__)
      if (avx2) {
        tileAvx2(K, ap, bp, alpha, beta, c, ldc, sums, full);
        if (!full) storeScalar(sums, rows, cols, alpha, beta, c, ldc);
        continue;
      }
#endif
      (void)avx2;
      (void)full;
      tileScalar(K, ap, bp, sums);
      storeScalar(sums, rows, cols, alpha, beta, c, ldc);
    }
  }
  // Small packings stay for the thread's next product; a large one is not kept alive.
  for (std::vector<float>* packed : {&packedA, &packedB}) {
    if (packed->capacity() > kKeptPackedFloats) {
      packed->clear();
      packed->shrink_to_fit();
    }
  }
}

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

bool smallProduct(int64_t M, int64_t N, int64_t K) {
  return static_cast<double>(M) * static_cast<double>(N) * static_cast<double>(K) < kSmallProductMacs;
}

bool splitIntoPieces(int64_t pieces, int64_t M, int64_t N, int64_t K) {
  const int width = computeWidth();
  return pieces > 1 && width > 1 && (pieces >= width || smallProduct(M, N, K));
}

void gemmPooled(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
                const float* B, int64_t ldb, float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  const double macs = static_cast<double>(M) * static_cast<double>(N) * static_cast<double>(std::max<int64_t>(K, 1));
  if (N >= M) {
    // Blocks of whole column panels: each packs all of A once, its own columns of B.
    const int64_t panels = (N + kNr - 1) / kNr;
    const auto grain = static_cast<int64_t>(std::ceil(kPooledPieceMacs * panels / macs));
    parallelFor(panels, grain, [&](int64_t begin, int64_t end) {
      const int64_t j0 = begin * kNr, j1 = std::min(N, end * kNr);
      gemmSingle(transA, transB, M, j1 - j0, K, alpha, A, lda, transB ? B + j0 * ldb : B + j0, ldb, beta, C + j0, ldc);
    });
  } else {
    const int64_t panels = (M + kMr - 1) / kMr;
    const auto grain = static_cast<int64_t>(std::ceil(kPooledPieceMacs * panels / macs));
    parallelFor(panels, grain, [&](int64_t begin, int64_t end) {
      const int64_t i0 = begin * kMr, i1 = std::min(M, end * kMr);
      gemmSingle(transA, transB, i1 - i0, N, K, alpha, transA ? A + i0 : A + i0 * lda, lda, B, ldb, beta, C + i0 * ldc, ldc);
    });
  }
}

void gemm(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
          const float* B, int64_t ldb, float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  if (computeWidth() > 1) {
    (smallProduct(M, N, K) ? gemmSingle : gemmPooled)(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
    return;
  }
  cblas_sgemm(CblasRowMajor, transA ? CblasTrans : CblasNoTrans, transB ? CblasTrans : CblasNoTrans, static_cast<int>(M),
              static_cast<int>(N), static_cast<int>(K), alpha, A, static_cast<int>(lda), B, static_cast<int>(ldb), beta, C,
              static_cast<int>(ldc));
}

}  // namespace coreml::rt
