#include "platform/http/url.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/http/curl_library.h"

namespace platform::http {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* u) const { curl().urlCleanup(u); }
};

std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl().urlGet(u, which, &value, flags) != CURLUE_OK || value == nullptr) return "";
  std::string out(value);
  curl().free(value);
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  // curl's parser accepts some control characters and spaces in places; the platform's does not.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl().url());
  if (!handle) return std::nullopt;
  if (curl().urlSet(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  Url url;
  url.text = text;
  url.scheme = lower(part(handle.get(), CURLUPART_SCHEME));
  url.host = lower(part(handle.get(), CURLUPART_HOST));
  if (url.scheme.empty() || url.host.empty()) return std::nullopt;
  if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']') {
    url.host = url.host.substr(1, url.host.size() - 2);
  }
  url.user = part(handle.get(), CURLUPART_USER);
  url.password = part(handle.get(), CURLUPART_PASSWORD);
  std::string port = part(handle.get(), CURLUPART_PORT);
  if (!port.empty()) url.port = std::stoi(port);
  url.path = part(handle.get(), CURLUPART_PATH);
  url.query = part(handle.get(), CURLUPART_QUERY);
  return url;
}

int Url::effectivePort() const {
  if (port) return *port;
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return -1;
}

std::string percentEncodePath(const std::string& path) {
  static const std::string kAllowed = "!$&'()*+,-./:;=@_~";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || kAllowed.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

bool isLoopbackHost(const std::string& host) {
  std::string h = lower(host);
  if (h == "localhost" || h == "::1" || h == "[::1]") return true;
  if (h.rfind("127.", 0) != 0) return false;
  // A dotted IPv4 literal in 127.0.0.0/8, not a name that merely starts with "127.".
  int dots = 0;
  for (char c : h) {
    if (c == '.') {
      ++dots;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3;
}

std::string redactedURL(const std::string& text) {
  auto scheme_end = text.find("://");
  size_t start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  size_t authority_end = text.find_first_of("/?#", start);
  if (authority_end == std::string::npos) authority_end = text.size();
  size_t at = text.rfind('@', authority_end);
  if (at == std::string::npos || at < start) return text;
  size_t colon = text.find(':', start);
  if (colon == std::string::npos || colon > at) return text;
  return text.substr(0, colon + 1) + "***" + text.substr(at);
}

}  // namespace platform::http
