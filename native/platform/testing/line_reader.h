#pragma once

// Reads whole lines from a child's output pipe, waiting at most a given time for each.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

namespace platform::testing {

class LineReader {
 public:
  explicit LineReader(int fd = -1) : fd_(fd) {}

  void reset(int fd) {
    fd_ = fd;
    buffered_.clear();
  }

  // The next line without its line feed; nullopt when none arrives in time or output ended.
  std::optional<std::string> line(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
        std::string out = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;  // the deadline check above ends the wait
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffered_;
};

}  // namespace platform::testing
