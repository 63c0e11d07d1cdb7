#include "sonveil/hub/testing/fake_hub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace sonveil::testing {
namespace {

std::string hexDigest(const EVP_MD* md, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < len; ++i) {
    s += hex[out[i] >> 4];
    s += hex[out[i] & 0xf];
  }
  return s;
}

std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    auto pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) return parts;
    start = pos + 1;
  }
}

std::string reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Reply Reply::withStatus(int status, std::string body, platform::http::Headers headers) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.headers = std::move(headers);
  return r;
}

Reply Reply::silent() {
  Reply r;
  r.delivery = Delivery::noAnswer;
  return r;
}

Reply Reply::stallAfterHeaders() {
  Reply r;
  r.passThrough = true;
  r.delivery = Delivery::headersThenSilence;
  return r;
}

Reply Reply::trickle(size_t bytes, std::chrono::milliseconds interval) {
  Reply r;
  r.passThrough = true;
  r.delivery = Delivery::trickle;
  r.trickleBytes = bytes;
  r.trickleInterval = interval;
  return r;
}

Reply Reply::cut(size_t afterBytes) {
  Reply r;
  r.passThrough = true;
  r.delivery = Delivery::cutMidBody;
  r.cutAfter = afterBytes;
  return r;
}

Reply Reply::endless() {
  Reply r;
  r.passThrough = true;
  r.delivery = Delivery::endless;
  return r;
}

Reply Reply::chunked(std::optional<std::string> body) {
  Reply r;
  r.passThrough = !body;
  if (body) r.body = std::move(*body);
  r.delivery = Delivery::chunked;
  return r;
}

Reply Reply::json(int status, std::string body) {
  return withStatus(status, std::move(body), {{"Content-Type", "application/json"}});
}

Reply Reply::html(int status, std::string body) {
  return withStatus(status, std::move(body), {{"Content-Type", "text/html; charset=utf-8"}});
}

Reply Reply::redirect(const std::string& location, int status) {
  return withStatus(status, "", {{"Location", location}});
}

std::string FakeHub::sha256Hex(const std::string& data) { return hexDigest(EVP_sha256(), data); }

std::string FakeHub::gitBlobSHA1Hex(const std::string& data) {
  std::string blob = "blob " + std::to_string(data.size());
  blob.push_back('\0');
  return hexDigest(EVP_sha1(), blob + data);
}

std::string FakeHub::resolvePath(const std::string& repo, const std::string& revision, const std::string& path) {
  return "/" + repo + "/resolve/" + revision + "/" + path;
}

std::string FakeHub::treePath(const std::string& repo, const std::string& revision, const std::string& folder) {
  return "/api/models/" + repo + "/tree/" + revision + (folder.empty() ? "" : "/" + folder);
}

FakeHub::FakeHub() {
  if (::pipe(wakePipe_) != 0) throw std::runtime_error("pipe failed");
  for (int i = 0; i < 2; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    listenFd_[i] = fd;
    port_[i] = ntohs(addr.sin_port);
  }
  for (int i = 0; i < 2; ++i) acceptThread_[i] = std::thread([this, i] { acceptLoop(i); });
}

FakeHub::~FakeHub() {
  stopping_ = true;
  char c = 1;
  [[maybe_unused]] auto n = ::write(wakePipe_[1], &c, 1);
  for (auto& t : acceptThread_) t.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
  for (int fd : listenFd_) ::close(fd);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

void FakeHub::addFile(const std::string& repo, const std::string& revision, const std::string& path,
                      std::string content, FileOptions options) {
  std::string etag;
  if (options.etag) {
    etag = *options.etag;
  } else {
    etag.push_back('"');
    etag += sha256Hex(content);
    etag.push_back('"');
  }
  File file{std::move(content), options, etag};
  std::lock_guard lock(mutex_);
  files_[repo + "@" + revision][path] = std::move(file);
}

void FakeHub::setPageSize(size_t entries) {
  std::lock_guard lock(mutex_);
  pageSize_ = entries;
}

void FakeHub::script(const std::string& pathOrTarget, const Reply& reply, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) scripts_[pathOrTarget].push_back(reply);
}

std::vector<RecordedRequest> FakeHub::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<RecordedRequest> FakeHub::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (auto& r : requests()) {
    if (r.path == path || r.target == path) out.push_back(r);
  }
  return out;
}

void FakeHub::clearRequests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void FakeHub::acceptLoop(int which) {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_[which], POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (stopping_ || (fds[1].revents & POLLIN)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_[which], nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd, which] {
      serve(fd, which);
      ::close(fd);
    });
  }
}

bool FakeHub::waitQuiet(int fd, std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  while (!stopping_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    if (r > 0) {
      char buf[256];
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;  // client gone
    }
  }
  return false;
}

void FakeHub::serve(int fd, int which) {
  std::string data;
  char buf[4096];
  while (data.find("\r\n\r\n") == std::string::npos) {
    if (stopping_) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > 65536) return;
  }
  RecordedRequest request;
  request.port = port_[which];
  auto lines = split(data.substr(0, data.find("\r\n\r\n")), '\n');
  auto first = split(lines[0].substr(0, lines[0].find_last_not_of('\r') + 1), ' ');
  if (first.size() < 2) return;
  request.method = first[0];
  request.target = first[1];
  auto q = request.target.find('?');
  request.path = request.target.substr(0, q);
  if (q != std::string::npos) request.query = request.target.substr(q + 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }

  std::optional<Reply> scripted;
  {
    std::lock_guard lock(mutex_);
    log_.push_back(request);
    for (const std::string& key : {request.target, request.path}) {
      auto it = scripts_.find(key);
      if (it != scripts_.end() && !it->second.empty()) {
        scripted = it->second.front();
        it->second.pop_front();
        break;
      }
    }
  }
  Reply reply;
  if (scripted && !scripted->passThrough) {
    reply = *scripted;
  } else {
    reply = route(request, which);
    if (scripted) {
      reply.delivery = scripted->delivery;
      reply.trickleBytes = scripted->trickleBytes;
      reply.trickleInterval = scripted->trickleInterval;
      reply.cutAfter = scripted->cutAfter;
      reply.chunkBytes = scripted->chunkBytes;
    }
  }
  deliver(fd, reply);
}

void FakeHub::deliver(int fd, const Reply& reply) {
  if (reply.delivery == Reply::Delivery::noAnswer) {
    waitQuiet(fd, std::chrono::hours(1));
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  const bool endless = reply.delivery == Reply::Delivery::endless;
  const bool chunked = reply.delivery == Reply::Delivery::chunked;
  const bool lengthless = endless || chunked;
  bool hasLength = platform::http::findHeader(reply.headers, "Content-Length").has_value();
  for (const auto& [k, v] : reply.headers) {
    if (!lengthless || strcasecmp(k.c_str(), "Content-Length") != 0) head += k + ": " + v + "\r\n";
  }
  if (!hasLength && !lengthless) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  if (chunked) head += "Transfer-Encoding: chunked\r\n";
  head += "Connection: close\r\n\r\n";
  if (!sendAll(fd, head.data(), head.size())) return;
  switch (reply.delivery) {
    case Reply::Delivery::headersThenSilence:
      waitQuiet(fd, std::chrono::hours(1));
      return;
    case Reply::Delivery::endless: {
      // The body ends only with the connection: the client decides when it has had enough.
      std::string block;
      while (block.size() < 65536) block += reply.body.empty() ? std::string(4096, 'x') : reply.body;
      while (!stopping_ && sendAll(fd, block.data(), block.size())) {
      }
      return;
    }
    case Reply::Delivery::chunked: {
      for (size_t sent = 0; sent < reply.body.size();) {
        size_t n = std::min(std::max<size_t>(reply.chunkBytes, 1), reply.body.size() - sent);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        std::string chunk = size + reply.body.substr(sent, n) + "\r\n";
        if (!sendAll(fd, chunk.data(), chunk.size())) return;
        sent += n;
      }
      if (!sendAll(fd, "0\r\n\r\n", 5)) return;
      break;
    }
    case Reply::Delivery::cutMidBody:
      sendAll(fd, reply.body.data(), std::min(reply.cutAfter, reply.body.size()));
      ::shutdown(fd, SHUT_RDWR);
      return;
    case Reply::Delivery::trickle:
      for (size_t sent = 0; sent < reply.body.size();) {
        size_t n = std::min(reply.trickleBytes, reply.body.size() - sent);
        if (!sendAll(fd, reply.body.data() + sent, n)) return;
        sent += n;
        if (sent < reply.body.size() && !waitQuiet(fd, reply.trickleInterval)) return;
      }
      break;
    default:
      sendAll(fd, reply.body.data(), reply.body.size());
      break;
  }
  ::shutdown(fd, SHUT_WR);
  waitQuiet(fd, std::chrono::milliseconds(200));
}

Reply FakeHub::route(const RecordedRequest& request, int which) {
  auto segments = split(request.path, '/');  // "" first
  // /api/models/{org}/{name}/tree/{rev}[/{folder...}]
  if (segments.size() >= 7 && segments[1] == "api" && segments[2] == "models" && segments[5] == "tree") {
    std::string repo = segments[3] + "/" + segments[4];
    std::string folder;
    for (size_t i = 7; i < segments.size(); ++i) folder += (folder.empty() ? "" : "/") + segments[i];
    return listing(repo, segments[6], percentDecode(folder), request.query, which);
  }
  // /{org}/{name}/resolve/{rev}/{path...}
  if (segments.size() >= 6 && segments[3] == "resolve") {
    std::string repo = segments[1] + "/" + segments[2];
    std::string path;
    for (size_t i = 5; i < segments.size(); ++i) path += (path.empty() ? "" : "/") + segments[i];
    path = percentDecode(path);
    std::lock_guard lock(mutex_);
    auto repoIt = files_.find(repo + "@" + segments[4]);
    if (repoIt != files_.end()) {
      auto it = repoIt->second.find(path);
      if (it != repoIt->second.end()) return fileReply(it->second, request);
    }
  }
  return Reply::json(404, R"({"error":"Entry not found"})");
}

Reply FakeHub::listing(const std::string& repo, const std::string& revision, const std::string& folder,
                       const std::string& query, int which) {
  std::lock_guard lock(mutex_);
  auto repoIt = files_.find(repo + "@" + revision);
  if (repoIt == files_.end()) return Reply::json(404, R"({"error":"Repository not found"})");
  std::string prefix = folder.empty() ? "" : folder + "/";
  std::map<std::string, std::string> params;
  for (const auto& pair : split(query, '&')) {
    auto eq = pair.find('=');
    if (eq != std::string::npos) params[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  // "recursive=true" lists every file below the folder (and the folders on the way), like the hub.
  const bool recursive = params["recursive"] == "true";
  std::set<std::string> directories;
  nlohmann::json entries = nlohmann::json::array();
  std::vector<nlohmann::json> all;
  for (const auto& [path, file] : repoIt->second) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = path.substr(prefix.size());
    auto slash = rest.find('/');
    bool nested = false;
    while (slash != std::string::npos) {
      std::string dir = prefix + rest.substr(0, slash);
      if (directories.insert(dir).second) {
        all.push_back({{"type", "directory"}, {"oid", std::string(40, '0')}, {"size", 0}, {"path", dir}});
      }
      nested = true;
      slash = recursive ? rest.find('/', slash + 1) : std::string::npos;
    }
    if (nested && !recursive) continue;
    nlohmann::json entry = {{"type", "file"}, {"oid", gitBlobSHA1Hex(file.content)}, {"path", path}};
    if (file.options.listSize) entry["size"] = file.content.size();
    if (file.options.lfs) {
      entry["lfs"] = {{"oid", sha256Hex(file.content)}, {"size", file.content.size()}, {"pointerSize", 134}};
    }
    all.push_back(entry);
  }
  if (all.empty() && !folder.empty()) return Reply::json(404, R"({"error":"Entry not found"})");
  size_t page = 0;
  if (params.count("cursor")) page = std::stoul(params["cursor"]);
  size_t size = pageSize_ == 0 ? all.size() : pageSize_;
  size_t begin = std::min(all.size(), page * size);
  size_t end = std::min(all.size(), begin + size);
  for (size_t i = begin; i < end; ++i) entries.push_back(all[i]);
  Reply reply = Reply::json(200, entries.dump());
  if (end < all.size()) {
    std::string base = "http://127.0.0.1:" + std::to_string(port_[which]);
    reply.headers.emplace_back("Link", "<" + base + treePath(repo, revision, folder) + (recursive ? "?recursive=true&cursor=" : "?cursor=") +
                                           std::to_string(page + 1) + ">; rel=\"next\"");
  }
  return reply;
}

Reply FakeHub::fileReply(const File& file, const RecordedRequest& request) {
  Reply reply;
  reply.headers.emplace_back("Content-Type", file.options.contentType);
  if (!file.etag.empty()) reply.headers.emplace_back("ETag", file.etag);
  if (file.options.lastModified) reply.headers.emplace_back("Last-Modified", *file.options.lastModified);
  const std::string& content = file.content;
  auto range = request.header("Range");
  if (range && range->rfind("bytes=", 0) == 0 && range->back() == '-') {
    auto ifRange = request.header("If-Range");
    bool validatorMatches = !ifRange || (*ifRange == file.etag && file.etag.rfind("W/", 0) != 0) ||
                            (file.options.lastModified && *ifRange == *file.options.lastModified);
    if (validatorMatches) {
      size_t start = std::stoull(range->substr(6));
      if (start >= content.size()) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(content.size()));
        return reply;
      }
      reply.status = 206;
      reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                      std::to_string(content.size() - 1) + "/" +
                                                      std::to_string(content.size()));
      reply.body = content.substr(start);
      return reply;
    }
  }
  reply.status = 200;
  reply.body = content;
  return reply;
}

}  // namespace sonveil::testing
