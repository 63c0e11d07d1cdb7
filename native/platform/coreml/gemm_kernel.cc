#include "platform/coreml/gemm_kernel.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt::kernel {
namespace {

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
#endif

thread_local std::vector<float> packBuffers[3];
constexpr size_t kKeptPackedFloats = size_t{1} << 20;

}  // namespace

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

bool hasAvx2Fma() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
#else
  return false;
#endif
}

void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const float* packedB, float alpha, float beta,
                    float* C, int64_t ldc) {
  const int64_t mPanels = (M + kMr - 1) / kMr, nPanels = (N + kNr - 1) / kNr;
  float sums[kMr * kNr];
#if defined(__x86_64__) || defined(__i386__)
  const bool avx2 = hasAvx2Fma();
#else
  const bool avx2 = false;
#endif
  for (int64_t q = 0; q < nPanels; ++q) {
    const float* bp = packedB + q * kNr * K;
    const int64_t j0 = q * kNr, cols = std::min(kNr, N - j0);
    for (int64_t p = 0; p < mPanels; ++p) {
      const float* ap = packedA + p * kMr * K;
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
}

PackBuffer::PackBuffer(int slot, size_t floats) : buffer_(packBuffers[slot]) { buffer_.resize(floats); }

PackBuffer::~PackBuffer() {
  if (buffer_.capacity() > kKeptPackedFloats) {
    buffer_.clear();
    buffer_.shrink_to_fit();
  }
}

}  // namespace coreml::rt::kernel

namespace coreml::rt {

void gemmSingle(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
                const float* B, int64_t ldb, float beta, float* C, int64_t ldc) {
  using namespace kernel;
  if (M <= 0 || N <= 0) return;
  const int64_t mPanels = (M + kMr - 1) / kMr, nPanels = (N + kNr - 1) / kNr;
  PackBuffer packedA(0, static_cast<size_t>(mPanels * kMr * std::max<int64_t>(K, 1)));
  PackBuffer packedB(1, static_cast<size_t>(nPanels * kNr * std::max<int64_t>(K, 1)));
  packA(transA, A, lda, M, K, packedA.data());
  packB(transB, B, ldb, K, N, packedB.data());
  multiplyPacked(M, N, K, packedA.data(), packedB.data(), alpha, beta, C, ldc);
}

}  // namespace coreml::rt
