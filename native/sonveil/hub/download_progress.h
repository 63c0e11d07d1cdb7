#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace sonveil {

// What a long model operation is doing.
struct DownloadPhase {
  enum class Kind { listing, downloading, compiling };
  Kind kind = Kind::listing;
  int completedFiles = 0;  // downloading
  int totalFiles = 0;  // downloading
  std::string modelName;  // compiling

  static DownloadPhase listing() { return {}; }
  static DownloadPhase downloading(int completedFiles, int totalFiles) {
    return {Kind::downloading, completedFiles, totalFiles, {}};
  }
  static DownloadPhase compiling(std::string modelName) {
    return {Kind::compiling, 0, 0, std::move(modelName)};
  }
  bool operator==(const DownloadPhase&) const = default;
};

struct DownloadProgress {
  double fractionCompleted = 0;
  DownloadPhase phase;
  bool operator==(const DownloadProgress&) const = default;
};

// May be called on any thread.
using ProgressHandler = std::function<void(const DownloadProgress&)>;
// Bytes written so far for one file, and the expected total (-1 when unknown).
using ByteCallback = std::function<void(int64_t bytesWritten, int64_t expectedTotal)>;

// Turns byte counts of files fetched one after another into progress reports.
struct ProgressReporter {
  ProgressHandler handler;
  double downloadPhaseWeight = 1;

  // None without a handler. Stateless: a file that restarts makes the fraction go down.
  ByteCallback liveBytesCallback(int64_t baseBytes, int64_t totalBytes, int fileIndex,
                                 int totalFiles) const;
};

// Shared by the workers of one concurrent job; reported fractions never go down. The
// handler runs under the lock, so it must not call back into the same object.
class ConcurrentProgress {
 public:
  ConcurrentProgress(ProgressReporter reporter, int64_t totalBytes, int totalFiles)
      : reporter_(std::move(reporter)), totalBytes_(totalBytes), totalFiles_(totalFiles) {}

  ByteCallback liveBytesCallback(int fileIndex);
  int fileCompleted(int fileIndex, int64_t size);

 private:
  struct Counters {
    std::map<int, int64_t> inFlightBytes;
    int64_t completedBytes = 0;
    int completedFiles = 0;
    double maxFraction = 0;
  };
  void emitLocked(Counters& counters, int phaseFiles);

  std::mutex mutex_;
  Counters state_;
  ProgressReporter reporter_;
  int64_t totalBytes_;
  int totalFiles_;
};

}  // namespace sonveil
