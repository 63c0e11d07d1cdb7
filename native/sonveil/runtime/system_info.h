#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Host description for diagnostics, and the process's memory figures.
struct SystemInfo {
  static constexpr bool isAppleSilicon = false;
  static constexpr bool isIntelMac = false;

  // "Linux {version}, arch={arch}, chip={chip}, cores={online}/{configured}, mem={memory},
  // rosetta=false"
  static std::string summary();
  static std::optional<uint64_t> currentResidentMemoryBytes();
  static std::optional<uint64_t> peakResidentMemoryBytes();
  // Logs "Host environment: {summary}" at info level, once per process.
  static void logOnce(const AppLogger& logger);

  // Pieces of the summary, readable from another root for tests.
  static std::string chipName(const std::filesystem::path& cpuinfo = "/proc/cpuinfo");
  static std::string osVersion(const std::filesystem::path& osRelease = "/etc/os-release");
  // Byte count in powers of 1024, e.g. "24 GB", "1.5 GB", "512 bytes".
  static std::string formatMemory(uint64_t bytes);
};

struct StringUtils {
  // Edit distance in user-perceived characters; canonically equivalent forms are equal.
  static size_t levenshteinDistance(const std::string& a, const std::string& b);

  template <typename T>
  static size_t levenshteinDistance(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.empty()) return b.size();
    if (b.empty()) return a.size();
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
      for (size_t j = 1; j <= b.size(); ++j)
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                            d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
  }
};

}  // namespace sonveil
