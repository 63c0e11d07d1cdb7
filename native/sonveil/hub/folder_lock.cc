#include "sonveil/hub/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "sonveil/hub/download_util.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& file) {
  throw fs::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

// Whether the open lock file is still the one at its name (the holder before may have removed
// it while this taker waited).
bool stillAtName(int fd, const fs::path& file) {
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0) fail("cannot read lock file", file);
  if (::lstat(file.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    fail("cannot read lock file", file);
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

fs::path FolderLock::lockFile(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  return fs::path(normal.string() + ".lock");
}

FolderLock FolderLock::acquire(const fs::path& folder, const platform::CancellationToken& cancel) {
  const fs::path file = lockFile(folder);
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  bool announced = false;
  while (true) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
      // No transfer of ours could write there either; a complete copy stays usable unlocked.
      detail::downloadLogger().info("Cannot lock " + file.string() + "; going on without the lock");
      return FolderLock(-1, {});
    }
    if (fd < 0) fail("cannot open lock file", file);
    FolderLock lock(fd, file);
    // flock conflicts between separate opens even within one process, so threads take turns too.
    // Polled rather than blocking so that a cancelled wait ends.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) fail("cannot lock", file);
      if (!announced) {
        detail::downloadLogger().info("Waiting for another download into " + folder.string());
        announced = true;
      }
      if (cancel.isCancelled()) {
        lock.file_.clear();  // not held: the name is not ours to remove
        cancel.checkCancelled();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool held = false;
    try {
      held = stillAtName(fd, file);
    } catch (...) {
      lock.file_.clear();
      throw;
    }
    if (held) return lock;
    lock.file_.clear();  // a removed file's lock guards nothing; try the name again
  }
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed while still held, so a taker that waited on this file finds it gone and retries.
  if (!file_.empty()) ::unlink(file_.c_str());
  ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace sonveil
