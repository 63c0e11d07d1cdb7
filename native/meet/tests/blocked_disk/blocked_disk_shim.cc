// Preloaded into the recorder by its tests: a disk whose writes block, as a network or USB drive
// that stalls. While the file named by ORVIK_TEST_BLOCK_WRITES exists, writes to WAV files wait.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool toWav(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, target, sizeof target);
  return n > 4 && std::memcmp(target + n - 4, ".wav", 4) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
  using Real = ssize_t (*)(int, const void*, size_t, off_t);
  static Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pwrite"));
  const char* flag = std::getenv("ORVIK_TEST_BLOCK_WRITES");
  if (flag && toWav(fd))
    while (::access(flag, F_OK) == 0) ::usleep(10000);
  return real(fd, data, n, offset);
}
