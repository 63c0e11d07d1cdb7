#include "platform/procinfo/process_table.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::procinfo {
namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Sum of the "Private_Dirty:" and "Swap:" lines of smaps_rollup, in bytes.
std::optional<std::uint64_t> footprintFromRollup(const std::string& text) {
  std::istringstream in(text);
  std::uint64_t total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kilobytes = 0;
    if (!(fields >> key >> kilobytes)) continue;
    if (key == "Private_Dirty:" || key == "Swap:") total += kilobytes * 1024;
  }
  return total;
}

}  // namespace

ProcessTable::ProcessTable(std::filesystem::path procRoot)
    : root_(std::move(procRoot)),
      pageSize_(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE))),
      clockTicks_(static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK))) {}

std::optional<std::vector<pid_t>> ProcessTable::processIds() const {
  std::error_code ec;
  std::filesystem::directory_iterator it(root_, ec);
  if (ec) return std::nullopt;
  std::vector<pid_t> pids;
  for (std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (err == std::errc() && ptr == name.data() + name.size() && pid > 0) pids.push_back(pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::optional<ProcessUsage> ProcessTable::usage(pid_t pid) const {
  const auto dir = root_ / std::to_string(pid);
  ProcessUsage usage;

  // User and system ticks of stat cover every thread of the process, ended ones included;
  // schedstat would count only the main thread. A process whose stat is gone has ended.
  auto stat = readFile(dir / "stat");
  if (!stat) return std::nullopt;
  // The command name may hold spaces and parentheses: fields start after the last ")".
  const auto close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(close + 1));
  std::string field;
  std::uint64_t utime = 0, stime = 0;
  for (int index = 3; index <= 15 && (fields >> field); ++index) {
    std::uint64_t* target = index == 14 ? &utime : index == 15 ? &stime : nullptr;
    if (target && std::from_chars(field.data(), field.data() + field.size(), *target).ec != std::errc()) {
      return std::nullopt;
    }
  }
  usage.cpuTimeNanoseconds = clockTicks_ ? (utime + stime) * (1000000000ULL / clockTicks_) : 0;

  auto statm = readFile(dir / "statm");
  if (!statm) return std::nullopt;
  std::istringstream statmFields(*statm);
  std::uint64_t sizePages = 0, residentPages = 0;
  if (!(statmFields >> sizePages >> residentPages)) return std::nullopt;
  // Kernel threads and zombies have no memory of their own: nothing to measure, and their
  // smaps_rollup cannot be read.
  if (sizePages == 0) return usage;
  usage.residentSize = residentPages * pageSize_;

  // smaps_rollup is what another user's process refuses; such a process is skipped.
  auto rollup = readFile(dir / "smaps_rollup");
  if (!rollup) return std::nullopt;
  usage.physicalFootprint = *footprintFromRollup(*rollup);
  return usage;
}

}  // namespace platform::procinfo
