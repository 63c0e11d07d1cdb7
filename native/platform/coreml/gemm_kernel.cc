#include "platform/coreml/gemm_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt::kernel {
namespace {

// Rows [0, R) of one A panel against one B panel: the sums of every element, one fused
// multiply-add chain in k order from zero.
void tileScalar(int64_t R, int64_t K, const float* ap, int64_t aStep, const float* bp, int64_t rowStep, float* sums) {
  for (int64_t x = 0; x < R * kNr; ++x) sums[x] = 0.0f;
  for (int64_t k = 0; k < K; ++k, ap += aStep, bp += rowStep)
    for (int64_t ii = 0; ii < R; ++ii)
      for (int64_t jj = 0; jj < kNr; ++jj) sums[ii * kNr + jj] = std::fma(ap[ii], bp[jj], sums[ii * kNr + jj]);
}

// Finishes rows [0, rows) and columns [0, cols) of a tile from its sums.
void storeScalar(const float* sums, int64_t width, int64_t rows, int64_t cols, float alpha, float beta, float* C, int64_t ldc) {
  for (int64_t ii = 0; ii < rows; ++ii)
    for (int64_t jj = 0; jj < cols; ++jj) C[ii * ldc + jj] = combine(alpha, sums[ii * width + jj], beta, C[ii * ldc + jj]);
}

#if defined(__x86_64__) || defined(__i386__)
// Finishes a tile's R rows of 16 P sums (rows 16 P apart) into columns [0, cols) of C: whole
// panels eight lanes at a time, a part panel through storeScalar (the same combine either way).
__attribute__((target("avx2,fma"), noinline)) void storeSumsAvx2(const float* sums, int R, int P, float alpha, float beta,
                                                                 float* C, int64_t ldc, int64_t cols) {
  const __m256 va = _mm256_set1_ps(alpha), vb = _mm256_set1_ps(beta);
  for (int ii = 0; ii < R; ++ii) {
    float* row = C + ii * ldc;
    const float* rowSums = sums + ii * kNr * P;
    for (int q = 0; q < P; ++q) {
      const int64_t j0 = q * kNr;
      if (j0 >= cols) break;
      if (j0 + kNr > cols) {
        storeScalar(rowSums + j0, kNr, 1, cols - j0, alpha, beta, row + j0, ldc);
        break;
      }
      for (int half = 0; half < 2; ++half) {
        float* at = row + j0 + 8 * half;
        __m256 base = _mm256_setzero_ps();
        if (beta == 1.0f) base = _mm256_loadu_ps(at);
        else if (beta != 0.0f) base = _mm256_mul_ps(vb, _mm256_loadu_ps(at));
        _mm256_storeu_ps(at, _mm256_fmadd_ps(va, _mm256_loadu_ps(rowSums + j0 + 8 * half), base));
      }
    }
  }
}

// R rows of an A panel against P B panels of 16 columns: 2 R P accumulators (at most twelve),
// one fused multiply-add per element and k, in k order. Few rows take several B panels at once,
// so that a row or two of activations still keeps twelve chains in flight. Columns [0, cols)
// are written.
template <int R, int P>
__attribute__((target("avx2,fma"))) void tileAvx2(int64_t K, const float* ap, int64_t aStep, const float* bp, int64_t panelFloats,
                                                  int64_t rowStep, float alpha, float beta, float* C, int64_t ldc, int64_t cols,
                                                  const float* from, float* keep) {
  static_assert(R >= 1 && P >= 1 && R * P <= 6);
  __m256 acc[R][2 * P];
#pragma GCC unroll 12
  for (int ii = 0; ii < R; ++ii)
#pragma GCC unroll 12
    for (int j = 0; j < 2 * P; ++j) acc[ii][j] = from ? _mm256_loadu_ps(from + ii * kNr * P + 8 * j) : _mm256_setzero_ps();
  for (int64_t k = 0; k < K; ++k, ap += aStep, bp += rowStep) {
    // One or two rows keep their broadcast values for all P panels; more rows have no
    // registers to spare and load theirs again per panel.
    __m256 a[R];
    if constexpr (R <= 2) {
#pragma GCC unroll 2
      for (int ii = 0; ii < R; ++ii) a[ii] = _mm256_broadcast_ss(ap + ii);
    }
#pragma GCC unroll 6
    for (int q = 0; q < P; ++q) {
      const __m256 b0 = _mm256_loadu_ps(bp + q * panelFloats), b1 = _mm256_loadu_ps(bp + q * panelFloats + 8);
#pragma GCC unroll 6
      for (int ii = 0; ii < R; ++ii) {
        const __m256 ai = R <= 2 ? a[ii] : _mm256_broadcast_ss(ap + ii);
        acc[ii][2 * q] = _mm256_fmadd_ps(ai, b0, acc[ii][2 * q]);
        acc[ii][2 * q + 1] = _mm256_fmadd_ps(ai, b1, acc[ii][2 * q + 1]);
      }
    }
  }
  // Out of the registers first (indices known at compile time keep the sums in registers
  // through the loop), then into C.
  alignas(32) float sums[R][kNr * P];
  float* to = keep ? keep : sums[0];
#pragma GCC unroll 6
  for (int ii = 0; ii < R; ++ii)
#pragma GCC unroll 12
    for (int j = 0; j < 2 * P; ++j) _mm256_storeu_ps(to + ii * kNr * P + 8 * j, acc[ii][j]);
  if (!keep) storeSumsAvx2(sums[0], R, P, alpha, beta, C, ldc, cols);
}

// A tile's sums start from `from` (R rows of 16 P, null: zero) and go on `K` rows of the
// panels; then they are kept in `keep` (same layout) for a later stretch of the depth, or, with
// `keep` null, finished into C.
// A's rows for one k lie side by side, the next k `aStep` further; B panels lie `panelFloats`
// apart, a panel's rows `rowStep` apart.
using TileFn = void (*)(int64_t, const float*, int64_t, const float*, int64_t, int64_t, float, float, float*, int64_t, int64_t,
                        const float*, float*);
// kTiles[R][P]: R rows against P panels, for R * P <= 6.
constexpr TileFn kTiles[kMr + 1][kMr + 1] = {
    {},
    {nullptr, tileAvx2<1, 1>, tileAvx2<1, 2>, tileAvx2<1, 3>, tileAvx2<1, 4>, tileAvx2<1, 5>, tileAvx2<1, 6>},
    {nullptr, tileAvx2<2, 1>, tileAvx2<2, 2>, tileAvx2<2, 3>},
    {nullptr, tileAvx2<3, 1>, tileAvx2<3, 2>},
    {nullptr, tileAvx2<4, 1>},
    {nullptr, tileAvx2<5, 1>},
    {nullptr, tileAvx2<6, 1>}};

// The same with sixteen-lane registers, one per panel row: R rows against P panels, R P
// accumulators (at most 24 of the 32 registers).
template <int R, int P>
__attribute__((target("avx512f"))) void tileAvx512(int64_t K, const float* ap, int64_t aStep, const float* bp, int64_t panelFloats,
                                                   int64_t rowStep, float alpha, float beta, float* C, int64_t ldc, int64_t cols,
                                                   const float* from, float* keep) {
  static_assert(R >= 1 && P >= 1 && R * P <= 24);
  __m512 acc[R][P];
#pragma GCC unroll 8
  for (int ii = 0; ii < R; ++ii)
#pragma GCC unroll 8
    for (int q = 0; q < P; ++q) acc[ii][q] = from ? _mm512_loadu_ps(from + ii * kNr * P + kNr * q) : _mm512_setzero_ps();
  for (int64_t k = 0; k < K; ++k, ap += aStep, bp += rowStep) {
    __m512 a[R];
#pragma GCC unroll 6
    for (int ii = 0; ii < R; ++ii) a[ii] = _mm512_set1_ps(ap[ii]);
#pragma GCC unroll 8
    for (int q = 0; q < P; ++q) {
      const __m512 b = _mm512_loadu_ps(bp + q * panelFloats);
#pragma GCC unroll 6
      for (int ii = 0; ii < R; ++ii) acc[ii][q] = _mm512_fmadd_ps(a[ii], b, acc[ii][q]);
    }
  }
  alignas(64) float sums[R][kNr * P];
  float* to = keep ? keep : sums[0];
#pragma GCC unroll 6
  for (int ii = 0; ii < R; ++ii)
#pragma GCC unroll 8
    for (int q = 0; q < P; ++q) _mm512_storeu_ps(to + ii * kNr * P + kNr * q, acc[ii][q]);
  if (!keep) storeSumsAvx2(sums[0], R, P, alpha, beta, C, ldc, cols);
}

// kTiles512[R][P], for R * P <= 24 and P <= 8.
template <int R, int... P>
constexpr std::array<TileFn, 9> tileRow512(std::integer_sequence<int, P...>) {
  return {nullptr, (P * R <= 24 ? tileAvx512<R, (P * R <= 24 ? P : 1)> : nullptr)...};
}
constexpr std::array<TileFn, 9> kTiles512[kMr + 1] = {
    {},
    tileRow512<1>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}),
    tileRow512<2>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}),
    tileRow512<3>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}),
    tileRow512<4>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}),
    tileRow512<5>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}),
    tileRow512<6>(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{})};

bool hasAvx512() {
  static const bool available = __builtin_cpu_supports("avx512f");
  return available;
}

// One row against S streams of Q panels side by side (a stream's rows `rowStep` apart, streams
// `streamFloats` apart): S Q sums, each one chain in k order from zero, into sums[16 S Q].
template <int S, int Q>
__attribute__((target("avx512f"))) void rowAvx512(int64_t K, const float* a, const float* bp, int64_t streamFloats,
                                                  int64_t rowStep, float* sums) {
  __m512 acc[S][Q];
#pragma GCC unroll 16
  for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) acc[s][q] = _mm512_setzero_ps();
  for (int64_t k = 0; k < K; ++k, bp += rowStep) {
    const __m512 ak = _mm512_set1_ps(a[k]);
#pragma GCC unroll 16
    for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
      for (int q = 0; q < Q; ++q) acc[s][q] = _mm512_fmadd_ps(ak, _mm512_loadu_ps(bp + s * streamFloats + q * kNr), acc[s][q]);
  }
#pragma GCC unroll 16
  for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) _mm512_storeu_ps(sums + (s * Q + q) * kNr, acc[s][q]);
}

// The same eight lanes wide: a panel's sixteen sums in two registers.
template <int S, int Q>
__attribute__((target("avx2,fma"))) void rowAvx2(int64_t K, const float* a, const float* bp, int64_t streamFloats, int64_t rowStep,
                                                float* sums) {
  __m256 acc[S][Q][2];
#pragma GCC unroll 4
  for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q) acc[s][q][0] = acc[s][q][1] = _mm256_setzero_ps();
  for (int64_t k = 0; k < K; ++k, bp += rowStep) {
    const __m256 ak = _mm256_broadcast_ss(a + k);
#pragma GCC unroll 4
    for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
      for (int q = 0; q < Q; ++q)
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
          acc[s][q][h] = _mm256_fmadd_ps(ak, _mm256_loadu_ps(bp + s * streamFloats + q * kNr + 8 * h), acc[s][q][h]);
  }
#pragma GCC unroll 4
  for (int s = 0; s < S; ++s)
#pragma GCC unroll 4
    for (int q = 0; q < Q; ++q)
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) _mm256_storeu_ps(sums + (s * Q + q) * kNr + 8 * h, acc[s][q][h]);
}

using RowFn = void (*)(int64_t, const float*, const float*, int64_t, int64_t, float*);
// kRows512[Q][S] and kRows256[Q][S]: S streams of Q panels (S Q at most 16, and 6 eight lanes wide).
template <int Q, int... S>
constexpr std::array<RowFn, 17> rowFns512(std::integer_sequence<int, S...>) {
  return {nullptr, (S * Q <= 16 ? rowAvx512<(S * Q <= 16 ? S : 1), Q> : nullptr)...};
}
template <int Q, int... S>
constexpr std::array<RowFn, 17> rowFns256(std::integer_sequence<int, S...>) {
  return {nullptr, (S * Q <= 6 ? rowAvx2<(S * Q <= 6 ? S : 1), Q> : nullptr)...};
}
using StreamCounts = std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>;
constexpr std::array<RowFn, 17> kRows512[kPanelGroup + 1] = {{}, rowFns512<1>(StreamCounts{}), rowFns512<2>(StreamCounts{}),
                                                              rowFns512<3>(StreamCounts{}), rowFns512<4>(StreamCounts{})};
constexpr std::array<RowFn, 17> kRows256[kPanelGroup + 1] = {{}, rowFns256<1>(StreamCounts{}), rowFns256<2>(StreamCounts{}),
                                                              rowFns256<3>(StreamCounts{}), rowFns256<4>(StreamCounts{})};
#endif

std::atomic<int> laneCap{16};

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
  for (int64_t j0 = 0; j0 < N; j0 += kNr, out += bPanelFloats(K) - kNr * K) {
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

void packBGrouped(bool transB, const float* B, int64_t ldb, int64_t K, int64_t N, float* out) {
  const int64_t nPanels = (N + kNr - 1) / kNr;
  for (int64_t g0 = 0; g0 < nPanels; g0 += kPanelGroup) {
    const int64_t panels = std::min(kPanelGroup, nPanels - g0);
    for (int64_t k = 0; k < K; ++k)
      for (int64_t q = g0; q < g0 + panels; ++q, out += kNr) {
        const int64_t j0 = q * kNr, cols = std::min(kNr, N - j0);
        for (int64_t jj = 0; jj < cols; ++jj) out[jj] = transB ? B[(j0 + jj) * ldb + k] : B[k * ldb + j0 + jj];
        for (int64_t jj = cols; jj < kNr; ++jj) out[jj] = 0.0f;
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

int productLanes() {
  const int cap = laneCap.load(std::memory_order_relaxed);
#if defined(__x86_64__) || defined(__i386__)
  if (cap >= 16 && hasAvx512()) return 16;
  if (cap >= 8 && hasAvx2Fma()) return 8;
#endif
  return 1;
}

void capProductLanes(int lanes) { laneCap.store(lanes, std::memory_order_relaxed); }

void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const float* packedB, float alpha, float beta,
                    float* C, int64_t ldc) {
  multiplyPacked(M, N, K, packedA, RowLayout::panels(K), packedB, PanelLayout::separate(K), alpha, beta, C, ldc);
}

void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const float* packedB, const PanelLayout& layout,
                    float alpha, float beta, float* C, int64_t ldc) {
  multiplyPacked(M, N, K, packedA, RowLayout::panels(K), packedB, layout, alpha, beta, C, ldc);
}

void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const RowLayout& rows, const float* packedB,
                    const PanelLayout& layout, float alpha, float beta, float* C, int64_t ldc) {
  const int64_t nPanels = (N + kNr - 1) / kNr, G = layout.group;
  // A goes in tiles of up to kMr rows, each within one group of A's rows.
  const int64_t tilesPerGroup = (rows.groupRows + kMr - 1) / kMr, fullGroups = M / rows.groupRows;
  const int64_t mPanels = fullGroups * tilesPerGroup + (M % rows.groupRows + kMr - 1) / kMr;
  auto rowsInGroup = [&](int64_t g) { return std::min(rows.groupRows, M - g * rows.groupRows); };
  auto aStepOf = [&](int64_t g) { return (rowsInGroup(g) + rows.rowRound - 1) / rows.rowRound * rows.rowRound; };
  // Panels of a group lie kNr apart, their rows kNr times the group's panels apart; separate
  // panels lie groupFloats apart, their rows kNr apart.
  auto panelStride = [&]() { return G == 1 ? layout.groupFloats : kNr; };
  auto rowStep = [&](int64_t q) { return G == 1 ? kNr : kNr * std::min(G, nPanels - q / G * G); };
  auto panelAt = [&](int64_t q, int64_t k0) { return packedB + q / G * layout.groupFloats + (q % G) * kNr + k0 * rowStep(q); };
  // A tile's panels lie in one group (so a group holds a whole number of them).
  auto fit = [&](int64_t q, int64_t per) {
    if (G > 1) per = per >= 8 ? 8 : per >= 4 ? 4 : per >= 2 ? 2 : 1;
    return std::min({per, nPanels - q, G == 1 ? per : G - q % G});
  };
#if defined(__x86_64__) || defined(__i386__)
  const int lanes = productLanes();
  const bool avx512 = lanes == 16, avx2 = lanes == 8;
  // B panels a tile of `rows` rows takes at once: as many as keep a dozen (two dozen with
  // sixteen lanes) chains going.
  auto perTile = [&](int64_t rows) { return avx512 ? std::min<int64_t>(8, 24 / rows) : kMr / rows; };
#else
  auto perTile = [](int64_t rows) { return kMr / rows; };
#endif
  // A's tile p: its first row, its rows, and where its rows of depth k0 lie.
  struct ATile {
    int64_t i0, rows, step;
    const float* at;
  };
  auto aTile = [&](int64_t p, int64_t k0) {
    const int64_t g = p / tilesPerGroup, r0 = p % tilesPerGroup * kMr, step = aStepOf(g);
    return ATile{g * rows.groupRows + r0, std::min(kMr, rowsInGroup(g) - r0), step, packedA + g * rows.groupFloats + r0 + k0 * step};
  };
  // Rows of A tile p against B panels [q, q + panels), depth rows [k0, k0 + depth): from the
  // kept sums `from` (null: the first stretch) into `keep` (null: the last, finished into C).
  auto tile = [&](int64_t p, int64_t q, int64_t panels, int64_t k0, int64_t depth, const float* from, float* keep) {
    const ATile a = aTile(p, k0);
    const int64_t j0 = q * kNr, cols = std::min(N - j0, kNr * panels);
    const float* bp = panelAt(q, k0);
    const int64_t stride = panelStride(), step = rowStep(q);
    float* c = C + a.i0 * ldc + j0;
#if defined(__x86_64__) || defined(__i386__)
    if (avx512) {
      kTiles512[a.rows][panels](depth, a.at, a.step, bp, stride, step, alpha, beta, c, ldc, cols, from, keep);
      return;
    }
    if (avx2) {
      kTiles[a.rows][panels](depth, a.at, a.step, bp, stride, step, alpha, beta, c, ldc, cols, from, keep);
      return;
    }
#endif
    float sums[kMr * kNr];
    for (int64_t t = 0; t < panels; ++t) {
      tileScalar(a.rows, depth, a.at, a.step, bp + t * stride, step, sums);
      storeScalar(sums, kNr, a.rows, std::min(kNr, cols - t * kNr), alpha, beta, c + t * kNr, ldc);
    }
  };
#if defined(__x86_64__) || defined(__i386__)
  if (avx512 || avx2) {
    // B is read once: for each group of its panels, stretch by stretch of the depth, every A
    // panel passes those B rows while they stay in the first-level cache (about 32 KiB). Deep
    // products keep the sums between stretches: each value is still one chain in k order.
    // A's panels go in groups whose sums and stretches stay in the second-level cache.
    constexpr int64_t kPanelsPerGroup = 48;
    const int64_t per = perTile(M >= kMr ? kMr : M);  // a last panel of fewer rows keeps the others' panels
    const int64_t depthBlock = std::max<int64_t>(64, (int64_t{32} << 10) / (per * kNr * 4));
    // Stretches of about equal depth.
    const int64_t blocks = K > depthBlock + depthBlock / 2 ? (K + depthBlock / 2) / depthBlock : 1;
    const int64_t length = (K + blocks - 1) / blocks;
    auto stretch = [&](int64_t b) { return std::min(length, K - b * length); };
    const int64_t tileSums = kMr * kNr * per;
    thread_local std::vector<float> kept;
    if (blocks > 1 && kept.size() < static_cast<size_t>(std::min(mPanels, kPanelsPerGroup) * tileSums))
      kept.resize(static_cast<size_t>(std::min(mPanels, kPanelsPerGroup) * tileSums));
    for (int64_t p0 = 0; p0 < mPanels; p0 += kPanelsPerGroup) {
      const int64_t p1 = std::min(mPanels, p0 + kPanelsPerGroup);
      for (int64_t q = 0, panels = 0; q < nPanels; q += panels) {
        panels = fit(q, per);
        for (int64_t b = 0; b < blocks; ++b)
          for (int64_t p = p0; p < p1; ++p) {
            float* sums = blocks > 1 ? kept.data() + (p - p0) * tileSums : nullptr;
            tile(p, q, panels, b * length, stretch(b), b == 0 ? nullptr : sums, b + 1 == blocks ? nullptr : sums);
          }
      }
    }
    return;
  }
#endif
  for (int64_t p = 0; p < mPanels; ++p) {
    const int64_t per = perTile(aTile(p, 0).rows);
    for (int64_t q = 0, panels = 0; q < nPanels; q += panels) tile(p, q, panels = fit(q, per), 0, K, nullptr, nullptr);
  }
}

void multiplyRowPacked(int64_t N, int64_t K, const float* a, const float* packedB, const PanelLayout& layout, float alpha,
                       float beta, float* C) {
  const int64_t nPanels = (N + kNr - 1) / kNr, G = layout.group;
#if defined(__x86_64__) || defined(__i386__)
  const int lanes = productLanes();
  if (lanes == 16 || lanes == 8) {
    // Whole groups go in streams (separate panels are groups of one); a last group of fewer
    // panels on its own, its rows closer together.
    const int64_t most = lanes == 16 ? 16 : 6;
    alignas(64) float sums[16 * kNr];
    for (int64_t q = 0; q < nPanels;) {
      const int64_t inGroup = std::min(G, nPanels - q / G * G);
      const int64_t streams = inGroup < G ? 1 : std::min(most / G, (nPanels - q) / G);
      const RowFn fn = (lanes == 16 ? kRows512 : kRows256)[inGroup][streams];
      fn(K, a, packedB + q / G * layout.groupFloats, layout.groupFloats, inGroup * kNr, sums);
      const int64_t panels = streams * inGroup;
      storeSumsAvx2(sums, 1, static_cast<int>(panels), alpha, beta, C + q * kNr, 0, std::min(N - q * kNr, panels * kNr));
      q += panels;
    }
    return;
  }
#endif
  float sums[kMr * kNr];
  for (int64_t q = 0; q < nPanels; ++q) {
    const int64_t inGroup = std::min(G, nPanels - q / G * G);
    const float* bp = packedB + q / G * layout.groupFloats + (q % G) * kNr;
    for (int64_t x = 0; x < kNr; ++x) sums[x] = 0.0f;
    for (int64_t k = 0; k < K; ++k, bp += inGroup * kNr)
      for (int64_t jj = 0; jj < kNr; ++jj) sums[jj] = std::fma(a[k], bp[jj], sums[jj]);
    storeScalar(sums, kNr, 1, std::min(kNr, N - q * kNr), alpha, beta, C + q * kNr, 0);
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
  PackBuffer packedB(1, static_cast<size_t>(nPanels * bPanelFloats(std::max<int64_t>(K, 1))));
  packA(transA, A, lda, M, K, packedA.data());
  packB(transB, B, ldb, K, N, packedB.data());
  multiplyPacked(M, N, K, packedA.data(), packedB.data(), alpha, beta, C, ldc);
}

}  // namespace coreml::rt
