#pragma once

// The runtime's own GEMM kernel (internal to the runtime): operands packed into k-major panels,
// then 6x16 tiles of fused multiply-adds. Every element of C is one chain in k order, so a
// product's bits do not depend on how its tiles are shared out.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreml::rt::kernel {

constexpr int64_t kMr = 6, kNr = 16;

// One element's final value from its sum: alpha * sum plus the scaled C in one rounding.
inline float combine(float alpha, float sum, float beta, float c) {
  const float base = beta == 0.0f ? 0.0f : beta == 1.0f ? c : beta * c;
  return std::fma(alpha, sum, base);
}

// Packs op(A) [M, K] into ceil(M / 6) panels of 6 * K (zero rows past M).
void packA(bool transA, const float* A, int64_t lda, int64_t M, int64_t K, float* out);
// Floats from one packed B panel to the next: 16 * K, and one row more when K is even. A tile
// reads up to eight panels side by side; panels a multiple of 4 KiB apart would all fall in the
// same sets of the first-level cache and evict each other at every step.
constexpr int64_t bPanelFloats(int64_t K) { return kNr * (K % 2 == 0 ? K + 1 : K); }

// Packs op(B) [K, N] into ceil(N / 16) panels of 16 * K, bPanelFloats(K) apart (zero columns
// past N).
void packB(bool transB, const float* B, int64_t ldb, int64_t K, int64_t N, float* out);
// Where B's packed panels lie. Panels come in groups of `group`; within a group the panels'
// rows lie side by side, row k of all of them before row k + 1 (one stream for a tile that
// reads them all), groups `groupFloats` apart (a last group may hold fewer panels). With
// groups of one (packB) each panel is its own, bPanelFloats(K) apart.
struct PanelLayout {
  int64_t group = 1, groupFloats = 0;
  static PanelLayout separate(int64_t K) { return {1, bPanelFloats(K)}; }
};
// Groups of this many panels: what a tile of six rows reads at once, its rows one stream of
// whole cache lines (a tile of fewer panels than a group would use only some of the first-level
// cache's sets).
constexpr int64_t kPanelGroup = 4;
// Packs op(B) [K, N] (transB: B is [N, K]) into groups of kPanelGroup panels side by side.
void packBGrouped(bool transB, const float* B, int64_t ldb, int64_t K, int64_t N, float* out);
constexpr int64_t groupedFloats(int64_t K, int64_t N) { return (N + kNr - 1) / kNr * kNr * K; }
constexpr PanelLayout groupedLayout(int64_t K) { return {kPanelGroup, kPanelGroup * kNr * K}; }

// Where A's rows lie: in groups of `groupRows` rows, `groupFloats` apart, a group's rows of one k
// side by side and the next k a whole number of `rowRound` rows further (zero rows past M).
// packA's panels are groups of kMr rows; weights packed into groups of B panels (packBGrouped)
// read as A this way too, their outputs as rows: one packed weight serves either side.
struct RowLayout {
  int64_t groupRows = kMr, groupFloats = 0, rowRound = kMr;
  static RowLayout panels(int64_t K) { return {kMr, kMr * K, kMr}; }
  static RowLayout grouped(int64_t K) { return {kPanelGroup * kNr, kPanelGroup * kNr * K, kNr}; }
};

// C [M, N] = alpha * A B + beta * C from packed panels of A's M rows and B's N columns (laid out
// as `layout` says, separate panels when not given; A's as `rows` says, packA's when not given).
void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const float* packedB, float alpha, float beta,
                    float* C, int64_t ldc);
void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const float* packedB, const PanelLayout& layout,
                    float alpha, float beta, float* C, int64_t ldc);
void multiplyPacked(int64_t M, int64_t N, int64_t K, const float* packedA, const RowLayout& rows, const float* packedB,
                    const PanelLayout& layout, float alpha, float beta, float* C, int64_t ldc);

// C [1, N] = alpha * a B + beta * C for one row a [K] against packed B (laid out as `layout`
// says): multiplyPacked's bits, without packing the row or keeping sums between stretches of the
// depth. Each pass takes up to sixteen panels' sums in registers the whole depth long, enough
// chains that the products wait on loads, not on each other.
void multiplyRowPacked(int64_t N, int64_t K, const float* a, const float* packedB, const PanelLayout& layout, float alpha,
                       float beta, float* C);

bool hasAvx2Fma();

// Lanes of the widest registers the product tiles use: 16 or 8 where the processor has them,
// else 1. Every width gives the same bits; tests lower the cap to run each kernel the machine
// has (the cap only lowers the width).
int productLanes();
void capProductLanes(int lanes);

// One of a thread's packing buffers (slot 0 to 2), at least `floats` long. Small ones stay for
// the thread's next product; a large one is freed when the lease ends.
class PackBuffer {
 public:
  PackBuffer(int slot, size_t floats);
  ~PackBuffer();
  PackBuffer(const PackBuffer&) = delete;
  PackBuffer& operator=(const PackBuffer&) = delete;
  float* data() { return buffer_.data(); }

 private:
  std::vector<float>& buffer_;
};

}  // namespace coreml::rt::kernel
