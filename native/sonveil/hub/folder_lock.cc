#include "sonveil/hub/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "sonveil/hub/download_util.h"

namespace sonveil {
namespace fs = std::filesystem;

fs::path FolderLock::lockFile(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  return fs::path(normal.string() + ".lock");
}

FolderLock FolderLock::acquire(const fs::path& folder, const platform::CancellationToken& cancel) {
  const fs::path file = lockFile(folder);
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    // No transfer of ours could write there either; a complete copy stays usable unlocked.
    detail::downloadLogger().info("Cannot lock " + file.string() + "; going on without the lock");
    return FolderLock(-1);
  }
  if (fd < 0) throw fs::filesystem_error("cannot open lock file", file, std::error_code(errno, std::generic_category()));
  FolderLock lock(fd);
  bool announced = false;
  // flock conflicts between separate opens even within one process, so threads take turns too.
  // Polled rather than blocking so that a cancelled wait ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      throw fs::filesystem_error("cannot lock", file, std::error_code(errno, std::generic_category()));
    }
    if (!announced) {
      detail::downloadLogger().info("Waiting for another download into " + folder.string());
      announced = true;
    }
    cancel.checkCancelled();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lock;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace sonveil
