#include "platform/base/processors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

std::vector<std::string> lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields(const std::string& text, char delimiter) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string piece; std::getline(in, piece, delimiter);) out.push_back(piece);
  return out;
}

// mountinfo writes space, tab, newline and backslash in paths as three octal digits.
std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The limit one group's files set, in processors.
std::optional<double> groupLimit(const std::filesystem::path& dir, bool v2) {
  double quota = 0, period = 0;
  if (v2) {
    // "max 100000" (no limit) or "<quota> <period>", both in microseconds.
    std::ifstream in(dir / "cpu.max");
    std::string first;
    if (!(in >> first >> period) || first == "max") return std::nullopt;
    quota = std::strtod(first.c_str(), nullptr);
  } else {
    std::ifstream quotaIn(dir / "cpu.cfs_quota_us"), periodIn(dir / "cpu.cfs_period_us");
    if (!(quotaIn >> quota) || !(periodIn >> period)) return std::nullopt;
  }
  if (quota <= 0 || period <= 0) return std::nullopt;  // v1 writes -1 for no limit
  return quota / period;
}

}  // namespace

std::optional<double> processorQuota(const std::filesystem::path& root) {
  // This process's group in each hierarchy: "0::<path>" for v2, "<id>:<controllers>:<path>" for v1.
  std::optional<std::string> v2Group, v1Group;
  for (const auto& line : lines(root / "proc/self/cgroup")) {
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string group = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) v2Group = group;
    for (const auto& name : fields(controllers, ',')) {
      if (name == "cpu") v1Group = group;
    }
  }
  std::optional<double> smallest;
  for (const auto& line : lines(root / "proc/self/mountinfo")) {
    // "<id> <parent> <dev> <root> <mount point> <options> [optional fields] - <type> <source> <super options>"
    const auto parts = fields(line, ' ');
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    if (parts.size() < 5 || dash == parts.end() || dash + 1 == parts.end()) continue;
    const std::string& type = *(dash + 1);
    const bool v2 = type == "cgroup2";
    bool v1 = false;
    if (type == "cgroup" && std::distance(dash, parts.end()) > 3) {
      for (const auto& option : fields(*(dash + 3), ',')) v1 = v1 || option == "cpu";
    }
    const std::optional<std::string>& group = v2 ? v2Group : v1Group;
    if (!(v2 || v1) || !group) continue;
    // The mount shows the hierarchy from its own root (a container's group, say) down.
    const std::string mountRoot = unescaped(parts[3]);
    std::string below = *group;
    if (mountRoot != "/") {
      if (below.compare(0, mountRoot.size(), mountRoot) != 0) continue;
      below.erase(0, mountRoot.size());
    }
    const std::filesystem::path top = root / std::filesystem::path(unescaped(parts[4])).relative_path();
    const std::filesystem::path relative = std::filesystem::path(below).relative_path();
    std::filesystem::path dir = relative.empty() ? top : top / relative;
    for (;;) {
      if (const auto limit = groupLimit(dir, v2); limit && (!smallest || *limit < *smallest)) smallest = limit;
      if (dir.native().size() <= top.native().size()) break;
      dir = dir.parent_path();
    }
  }
  return smallest;
}

unsigned usableProcessorCount() {
  // Machines with more processors than a cpu_set_t holds need a larger mask.
  for (int size = CPU_SETSIZE; size <= 1 << 16; size *= 2) {
    std::vector<unsigned char> storage(CPU_ALLOC_SIZE(size));
    auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
    if (sched_getaffinity(0, storage.size(), set) == 0) {
      const int count = CPU_COUNT_S(storage.size(), set);
      return count > 0 ? static_cast<unsigned>(count) : 1u;
    }
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1u;
}

}  // namespace platform

namespace platform {

std::optional<double> threadWaitingTime() {
  // The calling thread's own file, opened once and read again from its start: a reader asks
  // fifty times a second, and opening it each time cost more than the reading.
  struct File {
    int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ~File() {
      if (fd >= 0) ::close(fd);
    }
  };
  thread_local File file;
  if (file.fd < 0) return std::nullopt;
  // "<on a processor> <waiting for one> <time slices>", the first two in nanoseconds.
  char text[128];
  ssize_t n = ::pread(file.fd, text, sizeof text - 1, 0);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  // Parsed by hand: sscanf's set-up cost more than the read.
  const char* p = text;
  unsigned long long field[2] = {0, 0};
  for (auto& value : field) {
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') return std::nullopt;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  return static_cast<double>(field[1]) * 1e-9;
}

}  // namespace platform
