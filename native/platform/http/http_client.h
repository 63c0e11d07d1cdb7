#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/http/url_error.h"

namespace platform::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive header lookup; the first match wins.
std::optional<std::string> findHeader(const Headers& headers, const std::string& name);

struct HttpRequest {
  std::string url;
  Headers headers;
  // Inactivity time-out: the request fails with URLError::timedOut once nothing has
  // arrived for this long. A slow but live transfer is never cut off.
  double timeout = 60;
  // Limit on the whole request in seconds, however lively the transfer; 0 means none. Once
  // passed, the request fails with URLError::timedOut.
  double totalTimeout = 0;

  void setHeader(const std::string& name, const std::string& value);
  std::optional<std::string> header(const std::string& name) const { return findHeader(headers, name); }
};

struct HttpResponse {
  long status = 0;
  std::string url;  // after redirects
  Headers headers;  // of the final response only
  int64_t expectedContentLength = -1;  // -1 when unknown

  std::optional<std::string> header(const std::string& name) const { return findHeader(headers, name); }
};

// HTTP proxies per target scheme. The URL's user and password are never used.
struct ProxySettings {
  struct Endpoint {
    std::string host;
    int port = 0;
    bool operator==(const Endpoint&) const = default;
  };
  std::optional<Endpoint> https;
  std::optional<Endpoint> http;
  bool operator==(const ProxySettings&) const = default;
};

// One request. run() blocks the calling thread until the transfer ends; cancel() may be
// called from any thread and ends it with URLError::cancelled.
class HttpTask {
 public:
  struct Handlers {
    // The final response head (redirects are followed first). Return false to refuse the body.
    std::function<bool(const HttpResponse&)> onResponse;
    // One received chunk of the final response's body.
    std::function<void(const char* data, size_t size)> onData;
  };

  virtual ~HttpTask() = default;
  virtual void cancel() = 0;
  // Returns the final response, or throws URLError.
  virtual HttpResponse run(const Handlers& handlers) = 0;
};

class HttpClient {
 public:
  struct Configuration {
    std::optional<ProxySettings> proxies;
    int maxRedirects = 16;
  };

  virtual ~HttpClient() = default;
  virtual const Configuration& configuration() const = 0;
  virtual std::shared_ptr<HttpTask> makeTask(HttpRequest request) = 0;

  // GET with the whole body in memory. A cancelled token ends it with CancellationError when
  // the request had not started yet, else with URLError::cancelled. A body (or an announced
  // Content-Length) beyond `maxBodyBytes` ends it with URLError::dataLengthExceedsMaximum.
  HttpResponse load(const HttpRequest& request, std::string& body,
                    const CancellationToken& cancel = CancellationToken(),
                    size_t maxBodyBytes = SIZE_MAX);
};

// Runs `task`, handing each chunk of the body to `sink`. A body (or an announced
// Content-Length) beyond `maxBytes` stops the transfer and ends it with
// URLError::dataLengthExceedsMaximum; nothing past the cap reaches `sink`.
HttpResponse runCapped(HttpTask& task, uint64_t maxBytes, const std::function<void(const char*, size_t)>& sink);

// The libcurl backend: redirects followed; the proxy is always set explicitly so that curl
// never picks one up from the environment by itself.
std::shared_ptr<HttpClient> makeCurlHttpClient(HttpClient::Configuration configuration = {});

}  // namespace platform::http
