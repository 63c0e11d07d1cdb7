#include "sonveil/hub/download_progress.h"

#include <algorithm>

namespace sonveil {

ByteCallback ProgressReporter::liveBytesCallback(int64_t baseBytes, int64_t totalBytes, int fileIndex,
                                                 int totalFiles) const {
  if (!handler) return nullptr;
  ProgressHandler h = handler;
  double weight = downloadPhaseWeight;
  return [h, weight, baseBytes, totalBytes, fileIndex, totalFiles](int64_t written, int64_t) {
    if (totalBytes < 1) return;
    double fraction = 1;
    if (totalFiles >= 1) {
      fraction = std::min(1.0, static_cast<double>(baseBytes + written) / static_cast<double>(totalBytes));
    }
    h(DownloadProgress{fraction * weight, DownloadPhase::downloading(fileIndex, totalFiles)});
  };
}

ByteCallback ConcurrentProgress::liveBytesCallback(int fileIndex) {
  if (!reporter_.handler) return nullptr;
  return [this, fileIndex](int64_t written, int64_t) {
    if (totalBytes_ < 1) return;
    std::lock_guard lock(mutex_);
    state_.inFlightBytes[fileIndex] = written;
    emitLocked(state_, state_.completedFiles);
  };
}

int ConcurrentProgress::fileCompleted(int fileIndex, int64_t size) {
  std::lock_guard lock(mutex_);
  state_.inFlightBytes.erase(fileIndex);
  state_.completedBytes += std::max<int64_t>(0, size);
  state_.completedFiles += 1;
  emitLocked(state_, state_.completedFiles);
  return state_.completedFiles;
}

void ConcurrentProgress::emitLocked(Counters& counters, int phaseFiles) {
  int64_t current = counters.completedBytes;
  for (const auto& [index, bytes] : counters.inFlightBytes) current += bytes;
  double fraction;
  if (totalFiles_ < 1) {
    fraction = 1;
  } else if (totalBytes_ < 1) {
    fraction = std::min(1.0, static_cast<double>(phaseFiles) / static_cast<double>(totalFiles_));
  } else {
    fraction = std::min(1.0, static_cast<double>(current) / static_cast<double>(totalBytes_));
  }
  counters.maxFraction = std::max(counters.maxFraction, reporter_.downloadPhaseWeight * fraction);
  if (reporter_.handler) {
    reporter_.handler(DownloadProgress{counters.maxFraction, DownloadPhase::downloading(phaseFiles, totalFiles_)});
  }
}

}  // namespace sonveil
