#include "keys/main_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orvik::keys {

MainLoop::MainLoop() { wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

MainLoop::~MainLoop() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void MainLoop::wake() {
  std::uint64_t one = 1;
  ssize_t written = write(wake_fd_, &one, sizeof(one));
  (void)written;
}

void MainLoop::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  wake();
}

void MainLoop::postAfter(std::chrono::milliseconds delay, Task task) {
  timers_.emplace(Clock::now() + delay, std::move(task));
}

int MainLoop::addSource(int fd, Task dispatch) {
  const int id = next_source_id_++;
  sources_.push_back({id, fd, std::move(dispatch), false});
  return id;
}

void MainLoop::removeSource(int id) {
  // Only marked here: the dispatch may be the caller. Removed sources are dropped before the
  // next poll and never dispatched again.
  for (auto& source : sources_) {
    if (source.id == id) source.removed = true;
  }
}

void MainLoop::quit(int code) {
  quit_ = true;
  code_ = code;
}

int MainLoop::run() {
  while (!quit_) {
    for (;;) {
      Task task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (posted_.empty()) break;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
      if (quit_) return code_;
    }
    while (!timers_.empty() && timers_.begin()->first <= Clock::now()) {
      Task task = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      task();
      if (quit_) return code_;
    }
    // By index: a dispatch may add sources.
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (sources_[i].removed) continue;
      Task dispatch = sources_[i].dispatch;
      dispatch();
      if (quit_) return code_;
    }
    std::erase_if(sources_, [](const Source& source) { return source.removed; });

    int timeout = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!posted_.empty()) timeout = 0;
    }
    if (timeout != 0 && !timers_.empty()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(timers_.begin()->first - Clock::now());
      timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    std::vector<pollfd> fds;
    fds.push_back({wake_fd_, POLLIN, 0});
    for (const auto& source : sources_) fds.push_back({source.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return 1;
    std::uint64_t count = 0;
    while (read(wake_fd_, &count, sizeof(count)) > 0) {
    }
  }
  return code_;
}

}  // namespace orvik::keys
