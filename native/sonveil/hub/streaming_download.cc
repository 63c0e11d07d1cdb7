// One transfer attempt of FileDownloader with its stall watchdog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <system_error>

#include "platform/concurrency/serial_queue.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/file_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace {

using platform::http::HttpResponse;
using platform::http::HttpTask;

using detail::downloadLogger;

// Runs the stall ticks of every transfer.
platform::SerialQueue& watchdogQueue() {
  static platform::SerialQueue queue("com.sonveil.download.stall-watchdog");
  return queue;
}

std::string wholeSeconds(double seconds) {
  double t = std::trunc(seconds);
  return std::isfinite(t) ? std::to_string(static_cast<long long>(t)) : "0";
}

struct TransferState {
  std::mutex mutex;
  std::shared_ptr<HttpTask> task;
  int fd = -1;
  int64_t bytesWritten = 0;
  int64_t expectedTotal = -1;
  std::exception_ptr writeError;
  // Why the answer was refused before its body (a resume elsewhere, an impossible size).
  std::optional<std::string> refusal;
  // The body ran past the size it may have; the transfer is stopped.
  std::optional<int64_t> oversizedBeyond;
  int64_t sizeLimit = -1;
  bool sizeKnown = false;  // the limit is the file's size, not the ceiling for unsized bodies
  bool finished = false;
  int64_t bytesAtWindowStart = 0;
  bool stalled = false;
  bool cancelled = false;

  std::string path;
  int64_t minStallBytes = 0;
  double stallWindow = 0;
};

std::exception_ptr fileError(const std::string& what, const std::filesystem::path& file) {
  return std::make_exception_ptr(
      std::system_error(errno, std::generic_category(), what + " " + file.string()));
}

// One watchdog tick; returns whether to keep ticking.
bool checkStall(TransferState& s) {
  std::shared_ptr<HttpTask> task;
  {
    std::lock_guard lock(s.mutex);
    if (s.finished) return false;
    if (s.stalled || !s.task) return true;
    int64_t progress = s.bytesWritten - s.bytesAtWindowStart;
    s.bytesAtWindowStart = s.bytesWritten;
    if (progress >= s.minStallBytes) return true;
    s.stalled = true;
    task = s.task;
  }
  downloadLogger().warning("Download of " + s.path + " stalled (<" + std::to_string(s.minStallBytes) + " bytes in " +
                           wholeSeconds(s.stallWindow) + "s); cancelling for retry.");
  task->cancel();
  return false;
}

void scheduleTick(std::weak_ptr<TransferState> weak, double window) {
  auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(window));
  watchdogQueue().asyncAfter(delay, [weak, window] {
    auto state = weak.lock();
    if (state && checkStall(*state)) scheduleTick(weak, window);
  });
}

// "bytes 400-999/1000" -> 400.
std::optional<int64_t> contentRangeStart(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string v = *value;
  auto pos = v.find_first_of("0123456789");
  if (pos == std::string::npos || v.compare(0, 5, "bytes") != 0) return std::nullopt;
  char* end = nullptr;
  long long start = std::strtoll(v.c_str() + pos, &end, 10);
  if (end == nullptr || *end != '-') return std::nullopt;
  return start;
}

// The file's whole size as the answer announces it: the total of "Content-Range", else the
// bytes already held plus "Content-Length", else -1. None when that is more than any disk holds
// (or would overflow): such an answer is refused.
std::optional<int64_t> expectedTotalOf(const HttpResponse& response, int64_t alreadyWritten) {
  if (auto range = response.header("Content-Range")) {
    std::string last;
    size_t start = 0;
    while (start <= range->size()) {
      auto slash = range->find('/', start);
      std::string piece = range->substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!piece.empty()) last = piece;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (!last.empty()) {
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(last.c_str(), &end, 10);
      bool digits = last.find_first_not_of("+-0123456789") == std::string::npos;
      if (digits && *end == '\0') {
        if (errno == ERANGE || n > kMaxDownloadBytes) return std::nullopt;
        return n;
      }
    }
  }
  if (response.expectedContentLength < 0) return -1;
  if (response.expectedContentLength > kMaxDownloadBytes - alreadyWritten) return std::nullopt;
  return alreadyWritten + response.expectedContentLength;
}

// Cancelling the token cancels the task of a transfer still under way.
void cancelTransferOnCancel(const platform::CancellationToken& cancel, std::weak_ptr<TransferState> weak) {
  cancel.onCancel([weak] {
    auto s = weak.lock();
    if (!s) return;
    std::shared_ptr<HttpTask> t;
    {
      std::lock_guard lock(s->mutex);
      s->cancelled = true;
      t = s->task;
    }
    if (t) t->cancel();
  });
}

// Opens the destination for a successful response: appended to when the server resumes
// exactly where our bytes end, rewritten otherwise. Returns whether to take the body; an answer
// refused for what it announces leaves the file as it was.
bool openTransferDestination(TransferState& state, const HttpResponse& response,
                             const std::filesystem::path& destination, int64_t resumeOffset, int64_t expectedSize,
                             int64_t unsizedLimit) {
  const bool resumed = response.status == 206;
  if (resumed) {
    auto start = contentRangeStart(response.header("Content-Range"));
    if (!start || *start != resumeOffset) {
      std::lock_guard lock(state.mutex);
      state.refusal = "server resumed at " + (start ? "byte " + std::to_string(*start) : "an unknown byte") +
                      " instead of byte " + std::to_string(resumeOffset);
      return false;
    }
  }
  const int64_t already = resumed ? resumeOffset : 0;
  const std::optional<int64_t> total = expectedTotalOf(response, already);
  if (!total) {
    std::lock_guard lock(state.mutex);
    state.refusal = "server announced a size of more than " + std::to_string(kMaxDownloadBytes) + " bytes";
    return false;
  }
  int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::lock_guard lock(state.mutex);
    state.writeError = fileError("Cannot open", destination);
    return false;
  }
  bool ok = true;
  std::string failure = "Cannot truncate";
  if (resumed) {
    // Append only when our bytes really reach the offset the server continues from.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < resumeOffset) {
      ::close(fd);
      std::lock_guard lock(state.mutex);
      state.refusal = "server resumed at byte " + std::to_string(resumeOffset) + " beyond the bytes held";
      return false;
    }
    ok = ::ftruncate(fd, resumeOffset) == 0 && ::lseek(fd, 0, SEEK_END) >= 0;
    failure = "Cannot seek in";
  } else {
    ok = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) >= 0;
  }
  if (!ok) {
    auto error = fileError(failure, destination);
    ::close(fd);
    std::lock_guard lock(state.mutex);
    state.writeError = error;
    return false;
  }
  std::lock_guard lock(state.mutex);
  state.fd = fd;
  state.bytesWritten = already;
  state.expectedTotal = *total;
  // The listed size binds; without one, what the server announced; without either, the
  // ceiling. A body may not run past it.
  state.sizeLimit = expectedSize >= 1 ? expectedSize : *total;
  state.sizeKnown = state.sizeLimit >= 0;
  if (!state.sizeKnown && unsizedLimit >= 0) state.sizeLimit = unsizedLimit;
  return true;
}

// Writes one piece of the body; a write failure or a body past its size stops the transfer.
void writeTransferBody(TransferState& state, const char* data, size_t size, const std::filesystem::path& destination,
                       const ByteCallback& onProgress) {
  bool wrote = false;
  int64_t written = 0, total = -1;
  std::shared_ptr<HttpTask> t;
  {
    std::lock_guard lock(state.mutex);
    const bool writing = state.fd >= 0 && !state.writeError && !state.oversizedBeyond;
    const int64_t room = state.sizeLimit - state.bytesWritten;
    if (writing && state.sizeLimit >= 0 && (room < 0 || static_cast<uint64_t>(room) < size)) {
      state.oversizedBeyond = state.sizeLimit;
      state.cancelled = true;
      t = state.task;
    } else if (writing) {
      size_t done = 0;
      while (done < size) {
        ssize_t n = ::write(state.fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          state.writeError = fileError("Cannot write", destination);
          break;
        }
        done += static_cast<size_t>(n);
      }
      if (!state.writeError) {
        state.bytesWritten += static_cast<int64_t>(size);
        written = state.bytesWritten;
        total = state.expectedTotal;
        wrote = true;
      }
    }
    if (state.writeError) {
      state.cancelled = true;
      t = state.task;
    }
  }
  if (wrote && onProgress) onProgress(written, total);
  if (t) t->cancel();
}

// Closes the transfer and throws what stopped it, the most telling reason first.
void finishTransfer(TransferState& state, const std::string& path, double stallWindow,
                    const std::exception_ptr& taskError) {
  bool stalled;
  std::exception_ptr writeError;
  // Why the answer was refused before its body (a resume elsewhere, an impossible size).
  std::optional<std::string> refusal;
  std::optional<int64_t> oversizedBeyond;
  bool sizeKnown = false;
  {
    std::lock_guard lock(state.mutex);
    state.finished = true;
    state.task.reset();
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    stalled = state.stalled;
    writeError = state.writeError;
    refusal = state.refusal;
    oversizedBeyond = state.oversizedBeyond;
    sizeKnown = state.sizeKnown;
  }
  if (stalled) throw DownloadError::stalled(path, stallWindow);
  if (writeError) std::rethrow_exception(writeError);
  if (refusal) throw DownloadError::invalidArtifact(path, *refusal);
  if (oversizedBeyond && !sizeKnown) {
    throw DownloadError::invalidArtifact(path, "no size given and more than " + std::to_string(*oversizedBeyond) +
                                                   " bytes sent");
  }
  if (oversizedBeyond) {
    throw DownloadError::invalidArtifact(path, "size mismatch (expected " + std::to_string(*oversizedBeyond) +
                                                   " bytes, got more)");
  }
  if (taskError) std::rethrow_exception(taskError);
}

}  // namespace

HttpResponse FileDownloader::streamDownload(const platform::http::HttpRequest& request,
                                            const std::filesystem::path& destination, int64_t resumeOffset,
                                            int64_t expectedSize, const std::string& path, int64_t minStallBytes,
                                            double stallWindow, int64_t unsizedLimit, Session session,
                                            ByteCallback onProgress, ResponseCallback onResponse,
                                            const platform::CancellationToken& cancel) {
  if (!session) session = HFClient::session();
  cancel.checkCancelled();

  auto state = std::make_shared<TransferState>();
  state->path = path;
  state->minStallBytes = minStallBytes;
  state->stallWindow = stallWindow;
  auto task = session->makeTask(request);
  {
    std::lock_guard lock(state->mutex);
    state->task = task;
  }
  std::weak_ptr<TransferState> weak = state;
  cancelTransferOnCancel(cancel, weak);
  if (minStallBytes >= 1 && stallWindow > 0) scheduleTick(weak, stallWindow);

  HttpTask::Handlers handlers;
  handlers.onResponse = [&](const HttpResponse& response) -> bool {
    if (onResponse) onResponse(response);
    if (response.status < 200 || response.status > 299) return true;  // body dropped
    return openTransferDestination(*state, response, destination, resumeOffset, expectedSize, unsizedLimit);
  };
  handlers.onData = [&](const char* data, size_t size) {
    writeTransferBody(*state, data, size, destination, onProgress);
  };

  HttpResponse response;
  std::exception_ptr taskError;
  try {
    response = task->run(handlers);
  } catch (...) {
    taskError = std::current_exception();
  }
  finishTransfer(*state, path, stallWindow, taskError);
  return response;
}

}  // namespace sonveil
