#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform::procinfo {

struct ProcessUsage {
  std::uint64_t physicalFootprint = 0;  // private dirty memory plus swap, bytes
  std::uint64_t residentSize = 0;       // bytes
  std::uint64_t cpuTimeNanoseconds = 0; // user plus system
};

// Reads processes from a proc file system (normally /proc).
class ProcessTable {
 public:
  explicit ProcessTable(std::filesystem::path procRoot = "/proc");

  // Every process id, ascending; nullopt when the proc root cannot be read.
  std::optional<std::vector<pid_t>> processIds() const;
  // nullopt when the process is gone or its figures may not be read (another user's). A
  // process without memory of its own (a kernel thread, a zombie) has footprint and resident
  // size 0 and its CPU time.
  std::optional<ProcessUsage> usage(pid_t pid) const;

 private:
  std::filesystem::path root_;
  std::uint64_t pageSize_;
  std::uint64_t clockTicks_;
};

}  // namespace platform::procinfo
