#pragma once

// How the runtime spreads work over threads (internal to the runtime).
//
// OpenBLAS's thread count is one setting for the whole process (openblas_set_num_threads or
// OPENBLAS_NUM_THREADS), and the installed version has no per-call or per-thread count; threaded
// calls from several threads at once also queue behind each other, and its threads wait on each
// other, so a busy machine that preempts one stalls the whole product. So the runtime keeps that
// setting as its width but never uses OpenBLAS's threads: at one thread products are OpenBLAS's;
// at more, small products run on the calling thread and large ones, independent pieces
// (attention heads, batch rows, groups), rows and element ranges run on the runtime's own pool,
// each piece single-threaded through `gemmSingle`. Products against a small constant weight
// (convolution, linear and recurrent weights a model holds) are the runtime's own at every
// width, the weight packed once (`PackedWeights`): their bits never depend on the width or on
// the kernels OpenBLAS picks. Every thread first takes its own run of
// pieces (the same one each call, so weights stay in that core's cache) and then helps with what
// the others have not started.
// Concurrent predictions share the pool safely: a caller always works on its own job's pieces
// itself.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/coreml/gemm_kernel.h"

namespace coreml::rt {

// Threads the runtime may use for one op: OpenBLAS's process-wide count; while that is one, the
// count in ORVIK_COMPUTE_THREADS when set (the pool spreads work though OpenBLAS stays on one
// thread, as under the thread sanitizer, which cannot see into OpenBLAS), else 1.
int computeWidth();

// Runs body(begin, end) over [0, count) in chunks of at least `grain` items, spread over
// computeWidth() threads (the calling thread included). Returns when every chunk is done; the
// first exception thrown by a chunk is rethrown here.
void parallelFor(int64_t count, int64_t grain, const std::function<void(int64_t, int64_t)>& body);

// C = alpha * op(A) * op(B) + beta * C on the calling thread only (row-major, op = transpose when
// the flag is set; A is [M, K] after op, B [K, N]). Every element is one chain of fused
// multiply-adds in k order, so a result does not depend on how work is split. Not OpenBLAS's
// rounding: the runtime uses it only when it runs on more than one thread, so results at one
// thread stay OpenBLAS's.
void gemmSingle(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
                const float* B, int64_t ldb, float beta, float* C, int64_t ldc);

// A product in blocks of output columns (or rows) side by side on the pool: the same bits as
// gemmSingle of the whole product.
void gemmPooled(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
                const float* B, int64_t ldb, float beta, float* C, int64_t ldc);

// A product from an op: gemmFewRows for up to kFewRows rows against a row-major W^T (a GEMM
// would pack all of W to use it a few times); otherwise OpenBLAS on one thread; at more,
// gemmSingle on this thread when small, else gemmPooled.
void gemm(bool transA, bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda,
          const float* B, int64_t ldb, float beta, float* C, int64_t ldc);

// y = W x + beta * y for a row-major W [rows, cols]: OpenBLAS's sgemv on one thread, else rows
// in pieces side by side on the pool (each row one dot product of the runtime's own).
void gemv(int64_t rows, int64_t cols, const float* W, int64_t ldw, const float* x, float beta, float* y);

// C = alpha * A W^T + beta * C for a few rows of A [M, K] and a row-major W [N, K] (a linear
// layer on one to four frames): each W row is read once for all rows of A, nothing is packed.
// Each value is the same as gemv's for that row at more than one thread, at any width.
void gemmFewRows(int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda, const float* W, int64_t ldw,
                 float beta, float* C, int64_t ldc);
constexpr int64_t kFewRows = 4;
// A product of up to kFewRows rows of A on the calling thread only, nothing packed: against a
// row-major W^T (transB) as gemmFewRows, else with each value gemmSingle's bits.
void gemmFewRowsSingle(bool transB, int64_t M, int64_t N, int64_t K, float alpha, const float* A, int64_t lda, const float* B,
                       int64_t ldb, float beta, float* C, int64_t ldc);

// A constant weight W [N, K] (rows of K values, row stride ldw: as linear, convolution and
// recurrent weights lie) packed once as the right operand of C = A W^T for the runtime's kernel.
// A product against a few rows or columns of activations would otherwise spend as long packing
// the weight as multiplying, and packed once its panels stay in cache from call to call.
class PackedWeights {
 public:
  PackedWeights(const float* W, int64_t N, int64_t K, int64_t ldw);
  int64_t outputs() const { return n_; }
  int64_t depth() const { return k_; }
  // Panels in groups (kernel::groupedLayout); panel0 a multiple of kernel::kPanelGroup.
  const float* panels(int64_t panel0 = 0) const;
  kernel::PanelLayout layout() const;

 private:
  int64_t n_, k_;
  std::vector<float> panels_;
};

// Whether a constant weight of N x K is kept packed: only weights small enough that the copy
// costs little memory, and wide enough (N) to fill the kernel's 16 columns.
bool worthPacking(int64_t N, int64_t K);

// C [M, N] = alpha * op(A) W^T + beta * C (op(A) [M, K]; transA: A is given as [K, M]). Every
// element is one fused multiply-add chain in k order, gemmSingle's bits, at any width: large
// products are split over the pool, each piece packing only its own rows of A.
void gemmPacked(bool transA, int64_t M, const float* A, int64_t lda, const PackedWeights& W, float alpha, float beta, float* C,
                int64_t ldc);

// True when a product of this size is not worth splitting over threads.
bool smallProduct(int64_t M, int64_t N, int64_t K);

// True when `pieces` independent products of this size (heads, batch entries, groups) should run
// side by side on the pool, each single-threaded: more than one thread is allowed, and there are
// enough pieces to fill the threads or each is too small for OpenBLAS's threads to pay.
bool splitIntoPieces(int64_t pieces, int64_t M, int64_t N, int64_t K);

}  // namespace coreml::rt
