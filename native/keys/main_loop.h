#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace orvik::keys {

// The program's main thread: runs posted tasks in order, timers, and the dispatchers of watched
// file descriptors (X connections). Everything but post() runs on the thread that calls run().
class MainLoop {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Queues a task from any thread; tasks run first in, first out.
  void post(Task task);
  // Runs a task on the loop after the delay (main thread only).
  void postAfter(std::chrono::milliseconds delay, Task task);
  // `dispatch` runs when fd is readable and after every round of tasks, so events an X library
  // already buffered are never left waiting. Returns the source's id for removeSource().
  int addSource(int fd, Task dispatch);
  // Stops watching the source before its descriptor is closed; safe from inside a dispatch.
  void removeSource(int id);

  // Runs until quit(); returns its code. Nothing queued after the quit runs.
  int run();
  void quit(int code);

 private:
  void wake();
  std::mutex mutex_;
  std::deque<Task> posted_;
  std::multimap<Clock::time_point, Task> timers_;
  struct Source {
    int id;
    int fd;
    Task dispatch;
    bool removed;
  };
  std::vector<Source> sources_;
  int next_source_id_ = 1;
  int wake_fd_ = -1;
  bool quit_ = false;
  int code_ = 0;
};

}  // namespace orvik::keys
