#include "sonveil/diarization/offline/profiling_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sonveil {

void writeProfilingLine(const std::string& line, const AppLogger& logger) {
  const std::string text = "[Profiling] " + line + "\n";
  ssize_t written;
  do {
    written = ::write(STDERR_FILENO, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0 || static_cast<size_t>(written) != text.size()) {
    const std::string reason = written < 0 ? std::strerror(errno) : "short write";
    logger.warning("Failed to write profiling log: " + reason);
  }
}

}  // namespace sonveil
