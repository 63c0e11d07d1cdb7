#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/http/http_client.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/remote_file.h"

namespace sonveil {

// Fetches single files from the model hub: resumable through a partial file (by default
// "<file>.partial") and its validator beside it with ".etag" appended, with retries and a stall
// watchdog. Stateless; calls may run concurrently as long as no two work on the same
// destination or partial file.
class FileDownloader {
 public:
  enum class Outcome { alreadyPresent, createdEmpty, downloaded };
  // The HTTP session to use; null means the shared hub session.
  using Session = std::shared_ptr<platform::http::HttpClient>;
  using ResponseCallback = std::function<void(const platform::http::HttpResponse&)>;

  // A file with a listed digest enters its destination only as the very file whose digest
  // matched. `partialFile` (its folder is created) replaces "<destination>.partial".
  static Outcome ensure(const RemoteFile& file, const std::string& repo, const std::filesystem::path& destination,
                        const std::string& revision, bool recoveringBlockedPaths, const DownloadConfig& config,
                        Session session = nullptr, ByteCallback onBytes = nullptr,
                        const platform::CancellationToken& cancel = platform::CancellationToken(),
                        const std::optional<std::filesystem::path>& partialFile = std::nullopt);

  // Returns the complete partial file. expectedSize below 1: no size check.
  static std::filesystem::path download(const platform::http::HttpRequest& request, const std::string& path,
                                        int64_t expectedSize, std::optional<std::filesystem::path> partialFile,
                                        ByteCallback onProgress, int maxAttempts, double minBackoff,
                                        const DownloadConfig& config, Session session = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());

  // Small files into memory, with the same retries and checks; a body over 256 MiB fails with
  // URLError::dataLengthExceedsMaximum.
  static std::string fetchData(const std::string& url, const std::string& description, int maxAttempts,
                               double minBackoff, Session session = nullptr,
                               const platform::CancellationToken& cancel = platform::CancellationToken());

  // Throws DownloadError::invalidArtifact.
  static void validateDownloadedArtifact(const std::filesystem::path& file,
                                         const platform::http::HttpResponse* response, const std::string& path,
                                         int64_t expectedSize);

  // One transfer attempt: writes the body into `destination` (appending after a 206 whose
  // Content-Range starts at `resumeOffset`, from byte 0 after another 2xx) and returns the
  // final response. Fewer than `minStallBytes` per `stallWindow` cancels it as stalled. A body
  // that runs past `expectedSize` (when 1 or more; else past the size the response announced)
  // is stopped at once and fails as DownloadError::invalidArtifact; without either size the
  // body may not pass `unsizedLimit`.
  static platform::http::HttpResponse streamDownload(
      const platform::http::HttpRequest& request, const std::filesystem::path& destination, int64_t resumeOffset,
      int64_t expectedSize, const std::string& path, int64_t minStallBytes, double stallWindow,
      int64_t unsizedLimit, Session session,
      ByteCallback onProgress, ResponseCallback onResponse,
      const platform::CancellationToken& cancel = platform::CancellationToken());
};

}  // namespace sonveil
