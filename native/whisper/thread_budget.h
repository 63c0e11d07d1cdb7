#pragma once

#include <filesystem>
#include <optional>

namespace pelk {

// The threads one request runs on. The start-up count is a ceiling: when other programs keep
// processors busy (the desktop application transcribes while a call runs), a request takes only
// the processors left idle, at least one. The library's worker threads wait for each other at
// every step of the network; a worker that shares its processor with a busy program makes all
// the others wait for its time slice, so on a busy machine fewer threads finish sooner.
class ThreadBudget {
 public:
  ThreadBudget(int ceiling, unsigned processors, std::filesystem::path procRoot = "/proc")
      : ceiling_(ceiling), processors_(processors), procRoot_(std::move(procRoot)) {}

  // Threads for a request starting now: the ceiling when the run queue can't be read.
  int forRequest() const;

  // The start-up count within a control group's processor quota: its whole processors, at least
  // one. Threads beyond the quota finish their share of the period early and then all wait out
  // the rest of it (a quota of one processor made six threads three to seven times slower).
  static int withinQuota(int threads, std::optional<double> quotaProcessors);

  // Threads when `othersRunnable` threads of other processes are runnable.
  static int threadsFor(int ceiling, unsigned processors, unsigned othersRunnable);

  // Runnable threads of other processes now: the system's run queue less this process's own
  // runnable threads (the reader, and library workers still spinning after a request). The median
  // of a few readings a fraction of a millisecond apart, so one passing task does not count.
  std::optional<unsigned> othersRunnable() const;

 private:
  std::optional<unsigned> systemRunnable() const;
  unsigned ownRunnable() const;

  int ceiling_;
  unsigned processors_;
  std::filesystem::path procRoot_;
};

}  // namespace pelk
