// OpenBLAS is opened on the first call into it, not when the program loads: loading it starts its
// worker threads (as many as there are cores) only to end them again, which was most of the
// program's start-up time, and most commands never multiply a matrix (on_demand_library.h). The
// entry points the program uses are defined here, hidden.
// An entry point the program starts to use without a wrapper here brings the library back as
// a load-time dependency (slower start, still correct); the recorder's start-up test notices.
#include <atomic>
#include <cstdlib>
#include <cstring>

#pragma GCC visibility push(hidden)
#include <cblas.h>
#pragma GCC visibility pop

#include "meet/on_demand_library.h"

namespace {

orvik::meet::OnDemandLibrary blas("libopenblas.so.0");

// Whether the thread count was set through the library since the program started.
std::atomic<bool> threadsSet{false};

}  // namespace

#define ORVIK_BLAS_ENTRY(name) ORVIK_ON_DEMAND_REAL(blas, name)

extern "C" {

void openblas_set_num_threads(int n) {
  ORVIK_BLAS_ENTRY(openblas_set_num_threads);
  real(n);
  threadsSet.store(true, std::memory_order_release);
}

int openblas_get_num_threads(void) {
  // The runtime asks for the width before every op. Set to one thread in the environment (what
  // main() does unless the user chose otherwise) and never changed since, that is the answer
  // without loading the library: models that run on the runtime's own kernels never open it.
  if (!threadsSet.load(std::memory_order_acquire)) {
    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    if (threads && std::strcmp(threads, "1") == 0) return 1;
  }
  ORVIK_BLAS_ENTRY(openblas_get_num_threads);
  return real();
}

double cblas_ddot(const blasint n, const double* x, const blasint incx, const double* y, const blasint incy) {
  ORVIK_BLAS_ENTRY(cblas_ddot);
  return real(n, x, incx, y, incy);
}

void cblas_sgemv(const enum CBLAS_ORDER order, const enum CBLAS_TRANSPOSE trans, const blasint m, const blasint n,
                 const float alpha, const float* a, const blasint lda, const float* x, const blasint incx,
                 const float beta, float* y, const blasint incy) {
  ORVIK_BLAS_ENTRY(cblas_sgemv);
  real(order, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void cblas_dgemv(const enum CBLAS_ORDER order, const enum CBLAS_TRANSPOSE trans, const blasint m, const blasint n,
                 const double alpha, const double* a, const blasint lda, const double* x, const blasint incx,
                 const double beta, double* y, const blasint incy) {
  ORVIK_BLAS_ENTRY(cblas_dgemv);
  real(order, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void cblas_sgemm(const enum CBLAS_ORDER order, const enum CBLAS_TRANSPOSE transA, const enum CBLAS_TRANSPOSE transB,
                 const blasint m, const blasint n, const blasint k, const float alpha, const float* a,
                 const blasint lda, const float* b, const blasint ldb, const float beta, float* c,
                 const blasint ldc) {
  ORVIK_BLAS_ENTRY(cblas_sgemm);
  real(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void cblas_dgemm(const enum CBLAS_ORDER order, const enum CBLAS_TRANSPOSE transA, const enum CBLAS_TRANSPOSE transB,
                 const blasint m, const blasint n, const blasint k, const double alpha, const double* a,
                 const blasint lda, const double* b, const blasint ldb, const double beta, double* c,
                 const blasint ldc) {
  ORVIK_BLAS_ENTRY(cblas_dgemm);
  real(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // extern "C"
