#pragma once

#include <filesystem>

#include "platform/concurrency/cancellation.h"

namespace sonveil {

// An advisory lock on "<folder>.lock" beside a repository folder: two stores fetching into one
// folder (two engines of a process, or two processes of the user) take turns instead of
// writing the same partial files. The lock file stays; removing it would let a late opener
// lock a different file than an early one.
class FolderLock {
 public:
  // Waits until the lock is free, checking `cancel` while it waits. Where the lock file cannot
  // be made for want of permission (a read-only models folder), goes on without it.
  static FolderLock acquire(const std::filesystem::path& folder,
                            const platform::CancellationToken& cancel = platform::CancellationToken());
  static std::filesystem::path lockFile(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace sonveil
