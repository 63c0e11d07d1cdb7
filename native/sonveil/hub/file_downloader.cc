#include "sonveil/hub/file_downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/http/url.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace fs = std::filesystem;
using platform::http::HttpRequest;
using platform::http::HttpResponse;

namespace {

using detail::downloadLogger;
using detail::isValidUTF8;
using detail::itemExists;
using detail::lowerASCII;

// fetchData holds a body in memory: small files only (vocabularies, voice packs).
constexpr size_t kMaxFetchedBytes = size_t{256} << 20;

std::optional<int64_t> fileSize(const fs::path& p) {
  std::error_code ec;
  auto size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return static_cast<int64_t>(size);
}

fs::path withExtension(const fs::path& p, const std::string& ext) { return fs::path(p.string() + "." + ext); }

void clearPartialDownload(const fs::path& partial) {
  std::error_code ec;
  fs::remove(partial, ec);
  fs::remove(withExtension(partial, "etag"), ec);
}

// The file as UTF-8 text; none when it cannot be read or is not UTF-8.
std::optional<std::string> readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  std::string text = out.str();
  if (!isValidUTF8(text)) return std::nullopt;
  return text;
}

std::string trimWhitespace(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\v\f");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(b, e - b + 1);
}

void writeAtomically(const fs::path& p, const std::string& text) {
  fs::path tmp = fs::path(p.string() + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << text;
    if (!out.flush()) return;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  if (ec) fs::remove(tmp, ec);
}

std::optional<std::string> resumeValidator(const HttpResponse& response) {
  auto etag = response.header("ETag");
  if (etag && etag->rfind("W/", 0) != 0) return etag;
  return response.header("Last-Modified");
}

std::string randomName() {
  std::random_device rd;
  std::uniform_int_distribution<int> dist(0, 15);
  const char* hex = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) s += '-';
    s += hex[dist(rd)];
  }
  return s;
}

// Moves a finished file into place; only bytes that match the listed digest enter the cache.
// The digest is taken from the open file, and the move must have put that very file at the
// destination: anything else found there is checked by itself (and removed when it fails).
void installVerified(const RemoteFile& file, const fs::path& done, const fs::path& destination) {
  const int fd = ::open(done.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    throw fs::filesystem_error("cannot open downloaded file", done, std::error_code(errno, std::generic_category()));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat verified {};
  if (::fstat(fd, &verified) != 0) {
    throw fs::filesystem_error("cannot read attributes", done, std::error_code(errno, std::generic_category()));
  }
  if (file.contentID && !ModelCache::hasMatchingContent(file, fd)) {
    clearPartialDownload(done);
    throw DownloadError::invalidArtifact(file.path, "content digest mismatch");
  }
  if (itemExists(destination)) {
    std::error_code ec;
    fs::remove_all(destination, ec);
  }
  fs::rename(done, destination);
  struct stat placed {};
  if (::lstat(destination.c_str(), &placed) == 0 && placed.st_dev == verified.st_dev &&
      placed.st_ino == verified.st_ino) {
    return;
  }
  try {
    if (file.contentID ? !ModelCache::hasMatchingContent(file, destination)
                       : fileSize(destination) != std::optional<int64_t>(verified.st_size)) {
      throw DownloadError::invalidArtifact(file.path, "the file in place is not the one verified");
    }
  } catch (...) {
    std::error_code ec;
    fs::remove_all(destination, ec);
    throw;
  }
}

[[noreturn]] void rethrowWithHint(std::exception_ptr error, const HttpResponse& response) {
  if (auto delay = HFClient::retryAfter(response)) throw RetryPolicy::RetryAfterHint(error, *delay);
  std::rethrow_exception(error);
}

}  // namespace

void FileDownloader::validateDownloadedArtifact(const fs::path& file, const HttpResponse* response,
                                                const std::string& path, int64_t expectedSize) {
  if (response) {
    if (auto type = response->header("Content-Type")) {
      std::string lowered = lowerASCII(*type);
      if (lowered.find("text/html") != std::string::npos) {
        throw DownloadError::invalidArtifact(path, "server returned Content-Type: " + lowered);
      }
    }
  }
  auto size = fileSize(file);
  if (!size || *size == 0) throw DownloadError::invalidArtifact(path, "empty file");
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::string head(512, '\0');
    in.read(head.data(), 512);
    head.resize(static_cast<size_t>(in.gcount()));
    if (HFClient::looksLikeHTML(head)) {
      throw DownloadError::invalidArtifact(path, "response body begins with HTML markup");
    }
  }
  if (expectedSize >= 1 && *size != expectedSize) {
    throw DownloadError::invalidArtifact(path, "size mismatch (expected " + std::to_string(expectedSize) +
                                                   " bytes, got " + std::to_string(*size) + ")");
  }
}

FileDownloader::Outcome FileDownloader::ensure(const RemoteFile& file, const std::string& repo,
                                               const fs::path& destination, const std::string& revision,
                                               bool recoveringBlockedPaths, const DownloadConfig& config,
                                               Session session, ByteCallback onBytes,
                                               const platform::CancellationToken& cancel,
                                               const std::optional<fs::path>& partialFile) {
  if (itemExists(destination)) return Outcome::alreadyPresent;
  fs::path parent = destination.parent_path();
  if (!parent.empty()) {
    if (recoveringBlockedPaths) {
      ModelCache::createDirectoryRobustly(parent, std::nullopt);
    } else {
      fs::create_directories(parent);
    }
  }
  if (partialFile && partialFile->has_parent_path()) fs::create_directories(partialFile->parent_path());
  if (file.size == 0) {
    // An empty file that could not be written is a failure, not a present file. Made as the work
    // file, like any other, so only the destination's own name and path must fit.
    if (partialFile) {
      const int fd = ::open(partialFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd < 0) {
        throw fs::filesystem_error("cannot create file", *partialFile, std::error_code(errno, std::generic_category()));
      }
      ::close(fd);
      installVerified(file, *partialFile, destination);
      return Outcome::createdEmpty;
    }
    ModelCache::writeAtomically(destination, "");
    if (file.contentID && !ModelCache::hasMatchingContent(file, destination)) {
      std::error_code ec;
      fs::remove(destination, ec);
      throw DownloadError::invalidArtifact(file.path, "content digest mismatch");
    }
    return Outcome::createdEmpty;
  }
  HttpRequest request;
  request.url = ModelRegistry::resolveModel(repo, platform::http::percentEncodePath(file.path), revision);
  request.timeout = config.timeout;
  HFClient::authorize(request);
  fs::path partial = partialFile ? *partialFile : withExtension(destination, "partial");
  fs::path done = download(request, file.path, file.size, partial, std::move(onBytes), 4, 1.0, config,
                           std::move(session), cancel);
  installVerified(file, done, destination);
  return Outcome::downloaded;
}

fs::path FileDownloader::download(const HttpRequest& request, const std::string& path, int64_t expectedSize,
                                  std::optional<fs::path> partialFile, ByteCallback onProgress, int maxAttempts,
                                  double minBackoff, const DownloadConfig& config, Session session,
                                  const platform::CancellationToken& cancel) {
  fs::path partial = partialFile ? *partialFile : fs::temp_directory_path() / (randomName() + ".partial");
  fs::path sidecar = withExtension(partial, "etag");

  return RetryPolicy::withRetry(
      path, maxAttempts, minBackoff, downloadLogger(),
      [&](int attempt) -> fs::path {
        if (HFClient::offlineMode()) throw DownloadError::networkDisabled("download(" + path + ")");
        HttpRequest attemptRequest = request;
        int64_t existing = fileSize(partial).value_or(0);
        auto validator = readText(sidecar);
        int64_t offset = 0;
        if (!validator) {
          if (existing > 0) clearPartialDownload(partial);
        } else {
          std::string trimmed = trimWhitespace(*validator);
          if (existing <= 0) {
            // Nothing to resume; the sidecar is replaced by the next answer.
          } else if (trimmed.empty()) {
            clearPartialDownload(partial);
          } else if (expectedSize < 1 || existing < expectedSize) {
            attemptRequest.setHeader("Range", "bytes=" + std::to_string(existing) + "-");
            attemptRequest.setHeader("If-Range", trimmed);
            downloadLogger().info("Resuming " + path + " from byte " + std::to_string(existing) + " (attempt " +
                                  std::to_string(attempt) + ")");
            offset = existing;
          } else {
            try {
              validateDownloadedArtifact(partial, nullptr, path, expectedSize);
              std::error_code ec;
              fs::remove(sidecar, ec);
              return partial;
            } catch (const DownloadError&) {
              clearPartialDownload(partial);
            }
          }
        }

        auto sidecarWriter = [&](const HttpResponse& response) {
          if (response.status == 206 || response.status < 200 || response.status > 299) return;
          if (auto value = resumeValidator(response)) {
            writeAtomically(sidecar, *value);
          } else {
            std::error_code ec;
            fs::remove(sidecar, ec);
          }
        };
        HttpResponse response;
        try {
          response = streamDownload(attemptRequest, partial, offset, expectedSize, path, config.minStallBytes,
                                    config.stallWindow, config.maxUnsizedBytes, session, onProgress, sidecarWriter,
                                    cancel);
        } catch (const DownloadError& e) {
          // A resume answered at the wrong offset, or a body longer than announced: start over
          // from byte 0.
          if (e.kind() == DownloadError::Case::invalidArtifact) clearPartialDownload(partial);
          throw;
        }

        try {
          HFClient::checkRateLimit(response, [&] { return "downloading " + path; });
        } catch (const DownloadError&) {
          rethrowWithHint(std::current_exception(), response);
        }
        if (response.status == 416) {
          clearPartialDownload(partial);
          throw DownloadError::invalidArtifact(path, "server rejected resume range (416)");
        }
        if (response.status < 200 || response.status > 299) {
          throw DownloadError::downloadFailed(
              path, std::make_exception_ptr(platform::http::httpStatusError(response.status)));
        }
        try {
          validateDownloadedArtifact(partial, &response, path, expectedSize);
        } catch (const DownloadError&) {
          clearPartialDownload(partial);
          throw;
        }
        std::error_code ec;
        fs::remove(sidecar, ec);
        return partial;
      },
      cancel);
}

std::string FileDownloader::fetchData(const std::string& url, const std::string& description, int maxAttempts,
                                      double minBackoff, Session session, const platform::CancellationToken& cancel) {
  HttpRequest request;
  request.url = url;
  request.timeout = 1800;
  HFClient::authorize(request);
  if (!session) session = HFClient::session();

  return RetryPolicy::withRetry(
      description, maxAttempts, minBackoff, downloadLogger(),
      [&](int) -> std::string {
        if (HFClient::offlineMode()) throw DownloadError::networkDisabled("fetchFile(" + description + ")");
        std::string body;
        HttpResponse response = session->load(request, body, cancel, kMaxFetchedBytes);
        try {
          HFClient::checkRateLimit(response, [&] { return "fetching " + description; });
        } catch (const DownloadError&) {
          rethrowWithHint(std::current_exception(), response);
        }
        if (response.status < 200 || response.status > 299) {
          throw DownloadError::downloadFailed(
              description, std::make_exception_ptr(platform::http::httpStatusError(response.status)));
        }
        if (auto type = response.header("Content-Type")) {
          std::string lowered = lowerASCII(*type);
          if (lowered.find("text/html") != std::string::npos) {
            throw DownloadError::invalidArtifact(description, "server returned Content-Type: " + lowered);
          }
        }
        if (body.empty()) throw DownloadError::invalidArtifact(description, "empty file");
        if (HFClient::looksLikeHTML(body)) {
          throw DownloadError::invalidArtifact(description, "response body begins with HTML markup");
        }
        return body;
      },
      cancel);
}

}  // namespace sonveil
