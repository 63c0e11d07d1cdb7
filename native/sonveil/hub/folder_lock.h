#pragma once

#include <filesystem>

#include "platform/concurrency/cancellation.h"

namespace sonveil {

// An advisory lock on "<folder>.lock" beside a repository folder: two stores fetching into one
// folder (two engines of a process, or two processes of the user) take turns instead of
// writing the same partial files. Taken only by a download about to write, and the lock file
// goes when the lock is released: the holder removes it while still holding it, and a taker
// whose lock turns out to be on a file no longer at that name takes the one now there. So no
// two takers ever hold locks on the same name, and nothing is left behind.
class FolderLock {
 public:
  // Waits until the lock is free, checking `cancel` while it waits. Where the lock file cannot
  // be made for want of permission (a read-only models folder), goes on without it.
  static FolderLock acquire(const std::filesystem::path& folder,
                            const platform::CancellationToken& cancel = platform::CancellationToken());
  static std::filesystem::path lockFile(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_), file_(std::move(other.file_)) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  FolderLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_;
  std::filesystem::path file_;
};

}  // namespace sonveil
