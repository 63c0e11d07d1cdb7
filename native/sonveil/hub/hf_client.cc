#include "sonveil/hub/hf_client.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/http/url.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/model_registry.h"

namespace sonveil {
namespace {

using detail::decodeUTF8;
using detail::lowerASCII;

std::atomic<bool> gOffline{false};

std::string encodeUTF8(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

bool isWhitespaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::u32string trimmed(const std::u32string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isWhitespaceOrNewline(s[b])) ++b;
  while (e > b && isWhitespaceOrNewline(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool startsWith(const std::u32string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (s[i] != static_cast<char32_t>(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

std::optional<double> parseHTTPDate(const std::string& value) {
  std::tm tm{};
  const char* end = strptime(value.c_str(), "%a, %d %b %Y %H:%M:%S", &tm);
  if (end == nullptr) return std::nullopt;
  std::string zone(end);
  if (zone != " GMT" && zone != " UTC") return std::nullopt;
  time_t when = timegm(&tm);
  if (when == static_cast<time_t>(-1)) return std::nullopt;
  auto now = std::chrono::system_clock::now();
  double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
  return static_cast<double>(when) - nowSeconds;
}

// An absolute URL, or a relative reference written only with URL characters. A relative
// target is taken as written (never resolved), so fetching it fails instead of the listing
// ending early as if it were complete.
bool parsesAsURL(const std::string& text) {
  if (platform::http::Url::parse(text)) return true;
  if (text.empty()) return false;
  static const std::string kAllowed = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        return false;
      }
      i += 2;
      continue;
    }
    if (!std::isalnum(c) && kAllowed.find(static_cast<char>(c)) == std::string::npos) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<platform::http::HttpClient> HFClient::session() {
  static const std::shared_ptr<platform::http::HttpClient> shared = [] {
    platform::http::HttpClient::Configuration config;
    config.proxies = ModelRegistry::configureProxySettings();
    return platform::http::makeCurlHttpClient(config);
  }();
  return shared;
}

bool HFClient::offlineMode() { return gOffline.load(std::memory_order_relaxed); }
void HFClient::setOfflineMode(bool offline) { gOffline.store(offline, std::memory_order_relaxed); }

std::optional<std::string> HFClient::huggingFaceToken() {
  for (const char* name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN", "HUGGINGFACEHUB_API_TOKEN"}) {
    if (const char* v = std::getenv(name)) return std::string(v);
  }
  return std::nullopt;
}

bool HFClient::mayReceiveToken(const std::string& url) {
  auto target = platform::http::Url::parse(url);
  auto hub = platform::http::Url::parse(ModelRegistry::baseURL());
  if (!target || !hub) return false;
  if (target->scheme != hub->scheme || target->host != hub->host ||
      target->effectivePort() != hub->effectivePort()) {
    return false;
  }
  if (target->scheme == "https") return true;
  return target->scheme == "http" && platform::http::isLoopbackHost(target->host);
}

void HFClient::authorize(platform::http::HttpRequest& request) {
  auto token = huggingFaceToken();
  if (token && mayReceiveToken(request.url)) request.setHeader("Authorization", "Bearer " + *token);
}

void HFClient::checkRateLimit(const platform::http::HttpResponse& response,
                              const std::function<std::string()>& context) {
  if (response.status != 429 && response.status != 503) return;
  std::string status = std::to_string(response.status);
  throw DownloadError::rateLimited(response.status,
                                   "Rate limited while " + context() + " (HTTP " + status + ")");
}

bool HFClient::looksLikeHTML(std::string_view body) {
  auto head = body.substr(0, std::min<size_t>(512, body.size()));
  auto text = decodeUTF8(head, false);
  if (!text) text = decodeUTF8(head, true);
  for (char32_t& c : *text) {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  }
  auto t = trimmed(*text);
  return startsWith(t, "<!doctype html") || startsWith(t, "<html") || startsWith(t, "<?xml");
}

void HFClient::validateJSONResponse(std::string_view body, const std::string& path) {
  auto head = body.substr(0, std::min<size_t>(512, body.size()));
  auto text = decodeUTF8(head, false);
  if (text) {
    auto t = trimmed(*text);
    if (startsWith(t, "<") || looksLikeHTML(body)) {
      throw DownloadError::htmlErrorResponse(path, encodeUTF8(t.substr(0, 100)));
    }
    return;
  }
  if (looksLikeHTML(body)) throw DownloadError::htmlErrorResponse(path, "");
}

std::optional<double> HFClient::retryAfter(const platform::http::HttpResponse& response) {
  auto value = response.header("Retry-After");
  if (!value) return std::nullopt;
  if (!value->empty() && !std::isspace(static_cast<unsigned char>((*value)[0]))) {
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(value->c_str(), &end);
    if (end != value->c_str() && *end == '\0') {
      if (std::isnan(number) || number < 0) return 0.0;
      return number;
    }
  }
  if (auto delta = parseHTTPDate(*value)) return std::max(0.0, *delta);
  return std::nullopt;
}

std::optional<std::string> HFClient::nextPageURL(const platform::http::HttpResponse& response) {
  auto link = response.header("Link");
  if (!link) return std::nullopt;
  std::string rest = *link;
  while (true) {
    auto open = rest.find('<');
    if (open == std::string::npos) return std::nullopt;
    auto close = rest.find('>', open + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string target = rest.substr(open + 1, close - open - 1);
    auto comma = rest.find(',', close + 1);
    std::string params = lowerASCII(rest.substr(close + 1, comma == std::string::npos ? std::string::npos
                                                                                     : comma - close - 1));
    auto rel = params.find("rel=");
    if (rel != std::string::npos) {
      std::string value = params.substr(rel + 4);
      auto semi = value.find(';');
      if (semi != std::string::npos) value = value.substr(0, semi);
      auto b = value.find_first_not_of(" \t");
      auto e = value.find_last_not_of(" \t");
      value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
      b = value.find_first_not_of('"');
      e = value.find_last_not_of('"');
      value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
      size_t pos = 0;
      while (pos <= value.size()) {
        auto space = value.find(' ', pos);
        std::string piece = value.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        if (piece == "next") {
          if (!parsesAsURL(target)) return std::nullopt;
          return target;
        }
        if (space == std::string::npos) break;
        pos = space + 1;
      }
    }
    if (comma == std::string::npos || comma + 1 >= rest.size()) return std::nullopt;
    rest = rest.substr(comma + 1);
  }
}

}  // namespace sonveil
