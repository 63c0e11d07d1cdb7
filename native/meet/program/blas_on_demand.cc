// OpenBLAS is opened on the first call into it, not when the program loads: loading it starts its
// worker threads (as many as there are cores) only to end them again, which was most of the
// program's start-up time, and most commands never multiply a matrix. The entry points the
// program uses are defined here, hidden, so the linker resolves every call to them and leaves
// the library out of the program's dependencies; each finds the library's own function once
// (the other libraries opened on first use share one loader, on_demand_library.h; this one makes
// room for the library's work buffer first).
// An entry point the program starts to use without a wrapper here brings the library back as
// a load-time dependency (slower start, still correct); the recorder's start-up test notices.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "meet/memory.h"
#include "platform/base/memory.h"

#pragma GCC visibility push(hidden)
#include <cblas.h>
#pragma GCC visibility pop

namespace {

// As every library the program opens on first use (on_demand_library.h): a plain report and
// exit code 1.
[[noreturn]] void missing(const std::string& what) {
  std::string line = "orvik-meet: can't load libopenblas.so.0: " + what + "\n";
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  std::_Exit(1);
}

// Whether the thread count was set through the library since the program started.
std::atomic<bool> threadsSet{false};

// What the library takes once loaded: its own mapping (about 35 MiB) and the work buffer it
// allocates on its first product (128 MiB in the build the program links). It does not survive
// failing to get that buffer: it retries for ever, holding whatever lock its caller holds. So
// the room is made sure of before it loads, and the buffer taken at once while it is there.
constexpr size_t kRoomNeeded = size_t{176} << 20;

void* library() {
  static void* handle = [] {
    if (!platform::hasAddressSpaceFor(kRoomNeeded)) orvik::meet::outOfMemory();
    // The library the program was linked against, found the way the loader would find it.
    void* h = ::dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      if (!platform::hasAddressSpaceFor(kRoomNeeded)) orvik::meet::outOfMemory();
      missing(::dlerror());
    }
    // A product too large for the library's small-matrix kernels takes the work buffer now.
    if (auto sgemm = reinterpret_cast<decltype(&::cblas_sgemm)>(::dlsym(h, "cblas_sgemm"))) {
      constexpr int n = 96;
      static float a[n * n], c[n * n];
      sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.f, a, n, a, n, 0.f, c, n);
    }
    return h;
  }();
  return handle;
}

template <typename F>
F entry(const char* name) {
  void* f = ::dlsym(library(), name);
  if (!f) missing(name);
  return reinterpret_cast<F>(f);
}

}  // namespace

#define ORVIK_BLAS_ENTRY(name) static const auto real = entry<decltype(&::name)>(#name)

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
