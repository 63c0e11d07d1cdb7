#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/http/curl_library.h"
#include "platform/http/http_client.h"
#include "platform/http/url.h"

namespace platform::http {
namespace {

// The one table from curl's results to the platform's URL-loading codes, so that retry and
// cancellation rules see the same codes on every backend.
URLError::Code mapCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return URLError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return URLError::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::cannotConnectToHost;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3: return URLError::networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED: return URLError::secureConnectionFailed;
    case CURLE_ABORTED_BY_CALLBACK: return URLError::cancelled;
    case CURLE_URL_MALFORMAT: return URLError::badURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return URLError::unsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS: return URLError::httpTooManyRedirects;
    default: return URLError::unknown;
  }
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

class CurlTask : public HttpTask, public std::enable_shared_from_this<CurlTask> {
 public:
  CurlTask(HttpRequest request, HttpClient::Configuration config)
      : request_(std::move(request)), config_(std::move(config)) {}

  void cancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (multi_ != nullptr) curl().multiWakeup(multi_);
  }

  HttpResponse run(const Handlers& handlers) override;

 private:
  using Clock = std::chrono::steady_clock;

  static size_t headerCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<CurlTask*>(self)->onHeader(data, size * count);
  }
  static size_t writeCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<CurlTask*>(self)->onBody(data, size * count);
  }

  bool isCancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  size_t onHeader(const char* data, size_t size);
  size_t onBody(const char* data, size_t size);
  bool deliverResponse();

  HttpRequest request_;
  HttpClient::Configuration config_;
  const Handlers* handlers_ = nullptr;
  CURL* easy_ = nullptr;

  std::mutex mutex_;
  CURLM* multi_ = nullptr;
  bool cancelled_ = false;

  long status_ = 0;
  Headers headers_;
  bool delivered_ = false;
  bool refused_ = false;
  HttpResponse response_;
  Clock::time_point lastActivity_;
};

size_t CurlTask::onHeader(const char* data, size_t size) {
  lastActivity_ = Clock::now();
  std::string line(data, size);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response head (after a redirect or an interim answer): only the last one counts.
    headers_.clear();
    auto sp = line.find(' ');
    status_ = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
    return size;
  }
  std::string trimmed = trim(line);
  if (trimmed.empty()) {
    bool interim = status_ >= 100 && status_ < 200;
    bool followed = config_.maxRedirects > 0 && isRedirectStatus(status_) &&
                    findHeader(headers_, "Location").has_value();
    if (!interim && !followed && !deliverResponse()) return 0;
    return size;
  }
  auto colon = trimmed.find(':');
  if (colon != std::string::npos) {
    headers_.emplace_back(trim(trimmed.substr(0, colon)), trim(trimmed.substr(colon + 1)));
  }
  return size;
}

bool CurlTask::deliverResponse() {
  if (delivered_) return !refused_;
  delivered_ = true;
  response_.status = status_;
  response_.headers = headers_;
  char* effective = nullptr;
  if (curl().easyGetinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    response_.url = effective;
  } else {
    response_.url = request_.url;
  }
  response_.expectedContentLength = -1;
  auto te = findHeader(headers_, "Transfer-Encoding");
  auto cl = findHeader(headers_, "Content-Length");
  if (cl && !(te && strcasecmp(te->c_str(), "identity") != 0)) {
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(cl->c_str(), &end, 10);
    // A length past what 64 bits hold is not a length.
    if (end != cl->c_str() && *end == '\0' && n >= 0 && errno != ERANGE) response_.expectedContentLength = n;
  }
  if (handlers_->onResponse && !handlers_->onResponse(response_)) refused_ = true;
  return !refused_;
}

size_t CurlTask::onBody(const char* data, size_t size) {
  lastActivity_ = Clock::now();
  if (!deliverResponse()) return 0;
  if (isCancelled()) return 0;
  if (handlers_->onData && size > 0) handlers_->onData(data, size);
  return size;
}

HttpResponse CurlTask::run(const Handlers& handlers) {
  curl();  // opens the library before any handle exists
  handlers_ = &handlers;
  auto url = Url::parse(request_.url);
  if (!url) throw URLError(URLError::badURL);
  if (url->scheme != "http" && url->scheme != "https") throw URLError(URLError::unsupportedURL);

  easy_ = curl().easyInit();
  CURLM* multi = curl().multiInit();
  curl_slist* header_list = nullptr;
  struct Cleanup {
    CurlTask* self;
    CURLM* multi;
    curl_slist*& list;
    ~Cleanup() {
      {
        std::lock_guard lock(self->mutex_);
        self->multi_ = nullptr;
      }
      curl().multiRemoveHandle(multi, self->easy_);
      curl().easyCleanup(self->easy_);
      curl().multiCleanup(multi);
      curl().slistFreeAll(list);
      self->easy_ = nullptr;
    }
  } cleanup{this, multi, header_list};

  curl().easySetopt(easy_, CURLOPT_URL, request_.url.c_str());
  curl().easySetopt(easy_, CURLOPT_HTTPGET, 1L);
  curl().easySetopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl().easySetopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easySetopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl().easySetopt(easy_, CURLOPT_FOLLOWLOCATION, config_.maxRedirects > 0 ? 1L : 0L);
  curl().easySetopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(config_.maxRedirects));
  // Custom Authorization headers must never follow a redirect to another host or port.
  curl().easySetopt(easy_, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl().easySetopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  long connect_ms = static_cast<long>(std::max(1.0, request_.timeout * 1000.0));
  curl().easySetopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
  curl().easySetopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTask::headerCallback);
  curl().easySetopt(easy_, CURLOPT_HEADERDATA, this);
  curl().easySetopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTask::writeCallback);
  curl().easySetopt(easy_, CURLOPT_WRITEDATA, this);

  // Only our own proxy settings apply; "" stops curl from reading proxy variables itself.
  std::string proxy;
  if (config_.proxies) {
    const auto& endpoint = url->scheme == "https" ? config_.proxies->https : config_.proxies->http;
    if (endpoint) proxy = "http://" + endpoint->host + ":" + std::to_string(endpoint->port);
  }
  curl().easySetopt(easy_, CURLOPT_PROXY, proxy.c_str());

  for (const auto& [name, value] : request_.headers) {
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    header_list = curl().slistAppend(header_list, line.c_str());
  }
  // curl adds "Accept: */*" unless told otherwise; keep requests to what the caller set.
  header_list = curl().slistAppend(header_list, "Accept:");
  curl().easySetopt(easy_, CURLOPT_HTTPHEADER, header_list);

  curl().multiAddHandle(multi, easy_);
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) throw URLError(URLError::cancelled);
    multi_ = multi;
  }

  lastActivity_ = Clock::now();
  const auto idle_limit = std::chrono::duration<double>(std::max(0.001, request_.timeout));
  const bool has_deadline = request_.totalTimeout > 0;
  const auto deadline = lastActivity_ + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(has_deadline ? request_.totalTimeout : 0));
  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done) {
    int running = 0;
    CURLMcode mc = curl().multiPerform(multi, &running);
    if (mc != CURLM_OK) throw URLError(URLError::unknown);
    int queued = 0;
    while (CURLMsg* msg = curl().multiInfoRead(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (isCancelled()) throw URLError(URLError::cancelled);
    const auto now = Clock::now();
    auto idle = now - lastActivity_;
    if (idle >= idle_limit) throw URLError(URLError::timedOut);
    if (has_deadline && now >= deadline) throw URLError(URLError::timedOut);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idle_limit - idle).count() + 1;
    if (has_deadline) {
      left = std::min<long long>(left, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);
    }
    int wait_ms = static_cast<int>(std::min<long long>(left, 1000));
    curl().multiPoll(multi, nullptr, 0, wait_ms, nullptr);
  }

  if (isCancelled() || refused_) throw URLError(URLError::cancelled);
  if (result != CURLE_OK) throw URLError(mapCurlCode(result));
  if (!deliverResponse()) throw URLError(URLError::cancelled);
  return response_;
}

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(Configuration config) : config_(std::move(config)) {}
  const Configuration& configuration() const override { return config_; }
  std::shared_ptr<HttpTask> makeTask(HttpRequest request) override {
    return std::make_shared<CurlTask>(std::move(request), config_);
  }

 private:
  Configuration config_;
};

}  // namespace

std::shared_ptr<HttpClient> makeCurlHttpClient(HttpClient::Configuration configuration) {
  return std::make_shared<CurlHttpClient>(std::move(configuration));
}

}  // namespace platform::http
