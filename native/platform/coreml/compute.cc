#include "platform/coreml/compute.h"

#include <cblas.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/coreml/gemm_kernel.h"

namespace coreml::rt {
namespace {

// Products below this many multiply-adds run on one thread: handing them out costs more than
// threads save.
constexpr double kSmallProductMacs = 4.0e6;

// Least multiply-adds per piece of a product split over the pool, and least floats per piece
// of its shared packing.
constexpr double kPooledPieceMacs = 1 << 20;
constexpr int64_t kPackPieceFloats = 1 << 16;

// Weights kept packed at most this large (1 MiB): a second copy of small layers costs little.
constexpr double kPackedWeightFloats = 1 << 18;
// Floats of a block of packed rows of A (128 KiB) against packed weights.
constexpr int64_t kPackedRowFloats = 1 << 15;
// Pieces per thread a product against packed weights is split into at most.
constexpr int64_t kChunksPerThreadForProducts = 4;

// ORVIK_COMPUTE_THREADS (read once): the width while OpenBLAS runs at one thread; 0 when unset or
// not a count from 1 to 1024.
int widthAtOneBlasThread() {
  static const int width = [] {
    const char* text = std::getenv("ORVIK_COMPUTE_THREADS");
    int value = 0;
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end && value >= 1 && value <= 1024 ? value : 0;
  }();
  return width;
}

}  // namespace

int computeWidth() {
  const int blas = openblas_get_num_threads();
  return blas > 1 ? blas : std::max(1, widthAtOneBlasThread());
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
  using namespace kernel;
  if (M <= 0 || N <= 0) return;
  const int64_t k1 = std::max<int64_t>(K, 1);
  const double macs = static_cast<double>(M) * static_cast<double>(N) * static_cast<double>(k1);
  const int64_t mPanels = (M + kMr - 1) / kMr, nPanels = (N + kNr - 1) / kNr;
  // The narrower operand is packed once, its panels side by side; then blocks of the other's
  // panels, each packed by the thread that multiplies it.
  const bool byColumns = N >= M;
  const int64_t sharedPanels = byColumns ? mPanels : nPanels, sharedWidth = byColumns ? kMr : kNr;
  // Floats a panel of each operand takes packed.
  const int64_t aPanel = kMr * k1, bPanel = bPanelFloats(k1);
  const int64_t sharedPanel = byColumns ? aPanel : bPanel;
  PackBuffer shared(2, static_cast<size_t>(sharedPanels * sharedPanel));
  float* packed = shared.data();
  parallelFor(sharedPanels, std::max<int64_t>(1, kPackPieceFloats / sharedPanel), [&](int64_t begin, int64_t end) {
    const int64_t from = begin * sharedWidth;
    if (byColumns) {
      packA(transA, transA ? A + from : A + from * lda, lda, std::min(M, end * kMr) - from, K, packed + begin * aPanel);
    } else {
      packB(transB, transB ? B + from * ldb : B + from, ldb, K, std::min(N, end * kNr) - from, packed + begin * bPanel);
    }
  });
  const int64_t panels = byColumns ? nPanels : mPanels, width = byColumns ? kNr : kMr;
  const auto grain = static_cast<int64_t>(std::ceil(kPooledPieceMacs * static_cast<double>(panels) / macs));
  parallelFor(panels, grain, [&](int64_t begin, int64_t end) {
    const int64_t from = begin * width, to = std::min(byColumns ? N : M, end * width);
    PackBuffer own(byColumns ? 1 : 0, static_cast<size_t>((end - begin) * (byColumns ? bPanel : aPanel)));
    if (byColumns) {
      packB(transB, transB ? B + from * ldb : B + from, ldb, K, to - from, own.data());
      multiplyPacked(M, to - from, K, packed, own.data(), alpha, beta, C + from, ldc);
    } else {
      packA(transA, transA ? A + from : A + from * lda, lda, to - from, K, own.data());
      multiplyPacked(to - from, N, K, own.data(), packed, alpha, beta, C + from * ldc, ldc);
    }
  });
}

// In groups of panels whose rows a tile reads as one stream.
PackedWeights::PackedWeights(const float* W, int64_t N, int64_t K, int64_t ldw) : n_(N), k_(K) {
  using namespace kernel;
  panels_.resize(static_cast<size_t>(groupedFloats(std::max<int64_t>(K, 1), N)));
  packBGrouped(true, W, ldw, K, N, panels_.data());
}

const float* PackedWeights::panels(int64_t panel0) const {
  return panels_.data() + panel0 / kernel::kPanelGroup * layout().groupFloats;
}

kernel::PanelLayout PackedWeights::layout() const { return kernel::groupedLayout(std::max<int64_t>(k_, 1)); }

bool worthPacking(int64_t N, int64_t K) {
  return N >= kernel::kNr && K > 0 && static_cast<double>(N) * static_cast<double>(K) <= kPackedWeightFloats;
}

void gemmPacked(bool transA, int64_t M, const float* A, int64_t lda, const PackedWeights& W, float alpha, float beta, float* C,
                int64_t ldc) {
  using namespace kernel;
  const int64_t N = W.outputs(), K = W.depth(), k1 = std::max<int64_t>(K, 1);
  if (M <= 0 || N <= 0) return;
  // Rows of A go in blocks that stay in cache while the weight's panels pass them.
  const int64_t blockRows = std::max<int64_t>(kMr, kPackedRowFloats / k1 / kMr * kMr);
  const int64_t nPanels = (N + kNr - 1) / kNr;
  auto piece = [&](int64_t row0, int64_t rows, int64_t panel0, int64_t panels) {
    const int64_t cols = std::min(N - panel0 * kNr, panels * kNr);
    // One row is read where it lies.
    if (rows == 1 && (!transA || lda == 1)) {
      multiplyRowPacked(cols, K, transA ? A + row0 : A + row0 * lda, W.panels(panel0), W.layout(), alpha, beta,
                        C + row0 * ldc + panel0 * kNr);
      return;
    }
    PackBuffer packed(0, static_cast<size_t>((rows + kMr - 1) / kMr * kMr * k1));
    packA(transA, transA ? A + row0 : A + row0 * lda, lda, rows, K, packed.data());
    multiplyPacked(rows, cols, K, packed.data(), W.panels(panel0), W.layout(), alpha, beta, C + row0 * ldc + panel0 * kNr, ldc);
  };
  const double macs = static_cast<double>(M) * static_cast<double>(N) * static_cast<double>(k1);
  const int64_t rowBlocks = (M + blockRows - 1) / blockRows;
  if (computeWidth() == 1 || macs < kSmallProductMacs) {
    for (int64_t b = 0; b < rowBlocks; ++b) piece(b * blockRows, std::min(blockRows, M - b * blockRows), 0, nPanels);
    return;
  }
  // Row blocks, each split into groups of column panels when there are too few blocks to go
  // round; no piece below kPooledPieceMacs.
  const int64_t wanted = kChunksPerThreadForProducts * computeWidth();
  const int64_t byMacs = std::max<int64_t>(1, static_cast<int64_t>(macs / kPooledPieceMacs));
  const int64_t groups = std::clamp<int64_t>(std::min(wanted, byMacs) / rowBlocks, 1, nPanels);
  // Column groups of whole panel groups.
  const int64_t perGroup = ((nPanels + groups - 1) / groups + kPanelGroup - 1) / kPanelGroup * kPanelGroup;
  parallelFor(rowBlocks * groups, 1, [&](int64_t begin, int64_t end) {
    for (int64_t p = begin; p < end; ++p) {
      const int64_t b = p / groups, g = p % groups, panel0 = g * perGroup;
      if (panel0 < nPanels) piece(b * blockRows, std::min(blockRows, M - b * blockRows), panel0, std::min(perGroup, nPanels - panel0));
    }
  });
}

void gemm(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
          const float* B, int64_t ldb, float beta, float* C, int64_t ldc) {
  if (M <= 0 || N <= 0) return;
  if (!transA && transB && M <= kFewRows && K > 0) {
    gemmFewRows(M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
    return;
  }
  if (computeWidth() > 1) {
    (smallProduct(M, N, K) ? gemmSingle : gemmPooled)(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
    return;
  }
  cblas_sgemm(CblasRowMajor, transA ? CblasTrans : CblasNoTrans, transB ? CblasTrans : CblasNoTrans, static_cast<int>(M),
              static_cast<int>(N), static_cast<int>(K), alpha, A, static_cast<int>(lda), B, static_cast<int>(ldb), beta, C,
              static_cast<int>(ldc));
}

}  // namespace coreml::rt
