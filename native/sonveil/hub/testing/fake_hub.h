#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"

namespace sonveil::testing {

// One request as the hub saw it.
struct RecordedRequest {
  int port = 0;  // the listener that took it
  std::string method;
  std::string target;  // path and query as sent
  std::string path;  // without the query, still percent-encoded
  std::string query;
  platform::http::Headers headers;

  std::optional<std::string> header(const std::string& name) const {
    return platform::http::findHeader(headers, name);
  }
};

// A scripted answer and how it is delivered.
struct Reply {
  enum class Delivery {
    normal,  // head and whole body
    noAnswer,  // the request is read and never answered
    headersThenSilence,  // head sent, then nothing
    trickle,  // head, then `trickleBytes` every `trickleInterval`
    cutMidBody,  // head with the full length, `cutAfter` body bytes, then the connection closes
    endless,  // head without a length, then the body over and over until the client goes away
    chunked,  // head without a length, the body in chunks of `chunkBytes`
  };

  int status = 200;
  platform::http::Headers headers;
  std::string body;
  // Take status, headers and body from the hub's own answer (a file, a listing) and only
  // change how it is delivered.
  bool passThrough = false;
  Delivery delivery = Delivery::normal;
  size_t trickleBytes = 1;
  std::chrono::milliseconds trickleInterval{50};
  size_t cutAfter = 0;
  size_t chunkBytes = 1000;

  static Reply withStatus(int status, std::string body = "", platform::http::Headers headers = {});
  static Reply json(int status, std::string body);
  static Reply html(int status, std::string body = "<!DOCTYPE html><html><body>Error</body></html>");
  static Reply redirect(const std::string& location, int status = 302);
  static Reply silent();
  static Reply stallAfterHeaders();
  static Reply trickle(size_t bytes, std::chrono::milliseconds interval);
  static Reply cut(size_t afterBytes);
  static Reply endless();
  // The hub's own answer in chunked transfer encoding; with `body`, that body instead.
  static Reply chunked(std::optional<std::string> body = std::nullopt);
};

// How the hub serves and lists one file.
struct FakeHubFileOptions {
  bool lfs = false;
  std::optional<std::string> etag;  // default: the quoted sha256 of the content
  std::optional<std::string> lastModified = "Wed, 21 Oct 2015 07:28:00 GMT";
  std::string contentType = "application/octet-stream";
  bool listSize = true;  // false: the listing entry has no "size"
};

// A model hub on 127.0.0.1 for tests: repository files with listings (one level, or every file
// below the folder with "recursive=true"; paged with Link headers,
// LFS sha256 and git-blob sha1 ids), file downloads with ETag/Last-Modified and Range/If-Range,
// scripted answers per path, a second listener for cross-host redirects, and a request log.
// Two listeners on ephemeral ports; stopped and joined by the destructor.
class FakeHub {
 public:
  using FileOptions = FakeHubFileOptions;

  FakeHub();
  ~FakeHub();
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_[0]); }
  std::string secondaryBaseURL() const { return "http://127.0.0.1:" + std::to_string(port_[1]); }
  int port() const { return port_[0]; }
  int secondaryPort() const { return port_[1]; }

  // Adds or replaces a file of repository `repo` ("org/name") at `revision`.
  void addFile(const std::string& repo, const std::string& revision, const std::string& path,
               std::string content, FileOptions options = {});
  // Entries per listing page; 0 (the default) serves every listing in one page.
  void setPageSize(size_t entries);

  // The next `times` requests whose target (with query) or path equals `pathOrTarget` get
  // `reply`, in the order scripted; afterwards the hub answers normally again.
  void script(const std::string& pathOrTarget, const Reply& reply, int times = 1);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  void clearRequests();

  static std::string resolvePath(const std::string& repo, const std::string& revision, const std::string& path);
  static std::string treePath(const std::string& repo, const std::string& revision, const std::string& folder = "");
  static std::string sha256Hex(const std::string& data);
  static std::string gitBlobSHA1Hex(const std::string& data);

 private:
  struct File {
    std::string content;
    FileOptions options;
    std::string etag;
  };
  struct Answer {
    Reply reply;
  };

  void acceptLoop(int which);
  void serve(int fd, int which);
  Reply route(const RecordedRequest& request, int which);
  Reply listing(const std::string& repo, const std::string& revision, const std::string& folder,
                const std::string& query, int which);
  Reply fileReply(const File& file, const RecordedRequest& request);
  void deliver(int fd, const Reply& reply);
  bool waitQuiet(int fd, std::chrono::milliseconds duration);

  int listenFd_[2] = {-1, -1};
  int port_[2] = {0, 0};
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_[2];

  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::map<std::string, std::map<std::string, File>> files_;  // "repo@revision" -> path -> file
  size_t pageSize_ = 0;
  std::map<std::string, std::deque<Reply>> scripts_;
  std::vector<RecordedRequest> log_;
};

}  // namespace sonveil::testing
