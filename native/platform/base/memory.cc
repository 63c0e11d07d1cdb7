#include "platform/base/memory.h"

#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {
namespace {

std::uintptr_t pageSize() {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// Bits of a /proc/self/pagemap entry: the page is present, or swapped out (or moving), and it
// is a file's page (or shared memory) rather than the process's own copy.
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kSwapped = std::uint64_t{1} << 62;
constexpr std::uint64_t kFileOrShared = std::uint64_t{1} << 61;

// madvise of each range: in one call where the kernel takes it for the process itself (since
// Linux 6.13; a call costs as much as hundreds of pages on some virtual machines), else one
// call each, straight to the kernel (the C library's code may lie in the pages let go).
// Returns whether each range was let go.
bool madviseAll(const std::vector<iovec>& ranges, int advice) {
  if (ranges.empty()) return true;
  const auto self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (self >= 0) {
    std::size_t bytes = 0;
    for (const iovec& r : ranges) bytes += r.iov_len;
    const long done = syscall(SYS_process_madvise, self, ranges.data(), ranges.size(), advice, 0);
    close(self);
    if (done >= 0 && static_cast<std::size_t>(done) == bytes) return true;
  }
  bool all = true;
  for (const iovec& r : ranges) {
#if defined(__x86_64__)
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(long{SYS_madvise}), "D"(r.iov_base), "S"(r.iov_len), "d"(long{advice})
                 : "rcx", "r11", "memory");
#else
    const long result = madvise(r.iov_base, r.iov_len, advice);
#endif
    all = all && result == 0;
  }
  return all;
}

// Runs of pages that hold a file's contents as they are or are not mapped in. They are all
// found first and let go of together after: a page fault costs hundreds of microseconds on
// some virtual machines, and the code that looks (and the C library it calls) may lie in the
// pages let go.
struct CleanRuns {
  struct Run {
    std::uintptr_t begin, end;
    std::size_t mapped;
  };
  std::vector<Run> runs;  // in address order within each add()
  std::size_t released = 0;
  int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);

  CleanRuns() = default;
  CleanRuns(const CleanRuns&) = delete;
  CleanRuns& operator=(const CleanRuns&) = delete;
  ~CleanRuns() {
    if (pagemap >= 0) close(pagemap);
  }

  // The pages of [at, at + bytes). A page the process holds a copy of (written: a breakpoint,
  // a relocation; or anonymous memory) ends a run: it would lose what it holds. A run with
  // nothing mapped in is left out.
  void add(std::uintptr_t at, std::size_t bytes) {
    const std::uintptr_t page = pageSize();
    const auto begin = at & ~(page - 1);
    const auto end = (at + bytes + page - 1) & ~(page - 1);
    if (pagemap < 0) return;
    Run run{begin, begin, 0};
    auto finish = [&](std::uintptr_t until) {
      run.end = until;
      if (run.mapped == 0) return;
      // A segment that starts where the last one's run ended goes on with it.
      if (!runs.empty() && runs.back().end == run.begin) {
        runs.back().end = run.end;
        runs.back().mapped += run.mapped;
      } else {
        runs.push_back(run);
      }
    };
    std::uint64_t entries[512];
    std::uintptr_t p = begin;
    while (p < end) {
      const std::size_t count = std::min<std::size_t>(std::size(entries), (end - p) / page);
      const auto want = static_cast<ssize_t>(count * sizeof(std::uint64_t));
      if (pread(pagemap, entries, static_cast<std::size_t>(want), static_cast<off_t>(p / page * sizeof(std::uint64_t))) != want) break;
      for (std::size_t k = 0; k < count; ++k, p += page) {
        const std::uint64_t e = entries[k];
        if ((e & (kPresent | kSwapped)) != 0 && (e & kFileOrShared) == 0) {
          finish(p);
          run = {p + page, p + page, 0};
        } else if ((e & kPresent) != 0) ++run.mapped;
      }
    }
    finish(p);
  }

  std::size_t letGo() {
    std::vector<iovec> ranges;
    std::size_t mapped = 0;
    for (const Run& r : runs) {
      ranges.push_back({reinterpret_cast<void*>(r.begin), r.end - r.begin});
      mapped += r.mapped;
    }
    if (madviseAll(ranges, MADV_DONTNEED)) released += mapped * pageSize();
    runs.clear();
    return released;
  }
};

}  // namespace

void prefaultForWrite(void* data, std::size_t bytes) {
  const std::uintptr_t page = pageSize();
  if (data == nullptr || bytes < 16 * page) return;
  // madvise takes whole pages; the partial ones at the ends fault in as usual.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

bool hasAddressSpaceFor(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, bytes);
  return true;
}

std::size_t releaseCleanFilePages(const void* data, std::size_t bytes) {
  if (data == nullptr || bytes == 0) return 0;
  CleanRuns runs;
  runs.add(reinterpret_cast<std::uintptr_t>(data), bytes);
  return runs.letGo();
}

std::size_t releaseCodePages() {
  struct Walk {
    std::uintptr_t vdso = getauxval(AT_SYSINFO_EHDR);
    unsigned long long adds = 0, subs = 0;
    CleanRuns runs;
  } walk;
  // The pages are found in one walk over the loaded objects and let go of in a second, while
  // the loader holds its lock and no object has come or gone since: no library is unmapped
  // (its place perhaps taken by other memory) under the madvise.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& w = *static_cast<Walk*>(data);
        w.adds = info->dlpi_adds;
        w.subs = info->dlpi_subs;
        for (int k = 0; k < info->dlpi_phnum; ++k) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[k];
          const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (w.vdso != 0 && start <= w.vdso && w.vdso < start + ph.p_memsz) return 0;  // the kernel's own page
        }
        for (int k = 0; k < info->dlpi_phnum; ++k) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[k];
          if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) == 0) w.runs.add(info->dlpi_addr + ph.p_vaddr, ph.p_memsz);
        }
        return 0;
      },
      &walk);
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& w = *static_cast<Walk*>(data);
        if (info->dlpi_adds == w.adds && info->dlpi_subs == w.subs) w.runs.letGo();
        return 1;
      },
      &walk);
  return walk.runs.released;
}

}  // namespace platform
