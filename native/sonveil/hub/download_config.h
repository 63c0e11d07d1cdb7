#pragma once

#include <cstdint>

namespace sonveil {

// The most bytes one file, or all files of one download together, may have: 2^48 (256 TiB),
// more than any disk holds. A listed or announced size beyond it is refused, which also keeps
// every byte total of a download far from overflowing.
inline constexpr int64_t kMaxDownloadBytes = int64_t{1} << 48;

// Settings of one download job.
struct DownloadConfig {
  double timeout;  // seconds without any received byte before a file request fails
  int64_t minStallBytes;  // bytes that must arrive per stall window; below 1: no watchdog
  double stallWindow;  // seconds; 0 or less: no watchdog
  int maxConcurrentFiles;  // files fetched together by a sub-directory download
  // Bytes a file may reach when neither the listing nor the answer gives its size: far above
  // any model file, so only a body that never ends is stopped.
  int64_t maxUnsizedBytes = int64_t{16} << 30;

  DownloadConfig(double timeout, int64_t minStallBytes, double stallWindow, int maxConcurrentFiles)
      : timeout(timeout),
        minStallBytes(minStallBytes),
        stallWindow(stallWindow),
        maxConcurrentFiles(maxConcurrentFiles) {}

  // 1800 s, 1 MiB, 120 s, 4 files.
  static const DownloadConfig& defaultConfig() {
    static const DownloadConfig value(1800, 1048576, 120, 4);
    return value;
  }
};

}  // namespace sonveil
