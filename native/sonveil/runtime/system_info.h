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

  // On one row of the table: callers compare words with terms by the thousand.
  template <typename T>
  static size_t levenshteinDistance(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.empty()) return b.size();
    if (b.empty()) return a.size();
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t above = row[j];
        row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  }
};

}  // namespace sonveil
