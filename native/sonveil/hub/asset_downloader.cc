#include "sonveil/hub/asset_downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/http/url_error.h"
#include "sonveil/hub/model_cache.h"

namespace sonveil {
namespace fs = std::filesystem;

AssetDownloader::Error::Error(const std::string& description, long statusCode)
    : EngineError(EngineErrorKind::downloadFailed,
                  "Unexpected response (status " + std::to_string(statusCode) + ") while downloading " + description,
                  "invalidResponse(description: \"" + description + "\", statusCode: " + std::to_string(statusCode) +
                      ")",
                  description),
      statusCode_(statusCode) {}

AssetDownloader::Error AssetDownloader::Error::invalidResponse(const std::string& description, long statusCode) {
  return Error(description, statusCode);
}

namespace {

bool isSuccess(long status) { return status >= 200 && status <= 299; }

// A fresh temporary file beside `destination`, so that the final rename stays on one file system.
// Its name is of its own length, so any name the file system takes for the destination works.
fs::path makeTemporaryBeside(const fs::path& destination, int& fd) {
  std::string pattern = (destination.parent_path() / ".download-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd = mkstemp(name.data());
  if (fd < 0) {
    throw fs::filesystem_error("cannot create temporary file", destination, std::error_code(errno, std::generic_category()));
  }
  return fs::path(name.data());
}

void writeAll(int fd, const char* data, size_t size, const fs::path& file) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fs::filesystem_error("cannot write temporary file", file, std::error_code(errno, std::generic_category()));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

const AssetDownloader::DataWriter AssetDownloader::defaultDataWriter =
    [](const std::string& bytes, const fs::path& destination) { ModelCache::writeAtomically(destination, bytes); };

const AssetDownloader::FileMover AssetDownloader::defaultFileMover = [](const fs::path& temporary,
                                                                         const fs::path& destination) {
  std::error_code ec;
  fs::rename(temporary, destination, ec);
  if (!ec) return;
  if (ec != std::errc::cross_device_link) throw fs::filesystem_error("cannot move asset", temporary, destination, ec);
  // Another file system: copy beside the destination first, then replace it in one rename.
  int fd = -1;
  fs::path staged = makeTemporaryBeside(destination, fd);
  ::close(fd);
  try {
    fs::copy_file(temporary, staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, destination);
  } catch (...) {
    fs::remove(staged, ec);
    throw;
  }
  fs::remove(temporary, ec);
};

fs::path AssetDownloader::ensure(const Descriptor& descriptor,
                                 const std::shared_ptr<platform::http::HttpClient>& session, const AppLogger& logger,
                                 const platform::CancellationToken& cancel, uint64_t maxFileBytes) {
  const fs::path& destination = descriptor.destinationURL;
  std::error_code ec;
  if (descriptor.skipIfExists && fs::exists(destination, ec)) return destination;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path());
  logger.info("Downloading " + descriptor.description + "\u2026");

  platform::http::HttpRequest request;
  request.url = descriptor.remoteURL;
  if (const auto* writer = std::get_if<DataWriter>(&descriptor.transferMode.callable)) {
    std::string body;
    auto response = session->load(request, body, cancel, kMaxDataBytes);
    if (!isSuccess(response.status)) throw Error::invalidResponse(descriptor.description, response.status);
    (*writer)(body, destination);
  } else {
    const auto& mover = std::get<FileMover>(descriptor.transferMode.callable);
    int fd = -1;
    fs::path temporary = makeTemporaryBeside(destination, fd);
    platform::http::HttpResponse response;
    try {
      auto task = session->makeTask(request);
      cancel.onCancel([weak = std::weak_ptr<platform::http::HttpTask>(task)] {
        if (auto t = weak.lock()) t->cancel();
      });
      cancel.checkCancelled();
      response = platform::http::runCapped(*task, maxFileBytes,
                                           [&](const char* data, size_t size) { writeAll(fd, data, size, temporary); });
      if (::close(fd) != 0) {
        fd = -1;
        throw fs::filesystem_error("cannot write temporary file", temporary, std::error_code(errno, std::generic_category()));
      }
      fd = -1;
      if (!isSuccess(response.status)) throw Error::invalidResponse(descriptor.description, response.status);
      mover(temporary, destination);
    } catch (...) {
      if (fd >= 0) ::close(fd);
      fs::remove(temporary, ec);
      throw;
    }
    fs::remove(temporary, ec);  // a mover that copied leaves it behind
  }
  logger.info("Cached " + descriptor.description + " at " + destination.string());
  return destination;
}

std::string AssetDownloader::fetchData(const std::string& url, const std::string& description,
                                       const std::shared_ptr<platform::http::HttpClient>& session,
                                       const AppLogger& logger, const platform::CancellationToken& cancel,
                                       size_t maxBytes) {
  logger.debug("Fetching " + description + " from " + url);
  platform::http::HttpRequest request;
  request.url = url;
  std::string body;
  auto response = session->load(request, body, cancel, maxBytes);
  if (!isSuccess(response.status)) throw Error::invalidResponse(description, response.status);
  return body;
}

}  // namespace sonveil
