#include "sonveil/hub/model_registry.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/http/url.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace {

struct RegistryState {
  std::mutex mutex;
  std::optional<std::string> customBase;
};
RegistryState& state() {
  static RegistryState s;
  return s;
}

const AppLogger& registryLogger() {
  static const AppLogger l("ModelRegistry");
  return l;
}

std::string checked(const std::string& text) {
  if (!platform::http::Url::parse(text)) throw ModelRegistry::Error(text);
  return text;
}

std::optional<std::string> mapByLongestKey(const std::map<std::string, std::string>& overrides,
                                           const std::string& repo, bool appendRest) {
  if (overrides.empty()) return std::nullopt;
  std::vector<const std::pair<const std::string, std::string>*> entries;
  for (const auto& entry : overrides) entries.push_back(&entry);
  std::stable_sort(entries.begin(), entries.end(),
                   [](auto* a, auto* b) { return a->first.size() > b->first.size(); });
  for (auto* entry : entries) {
    const std::string& key = entry->first;
    if (repo == key) return entry->second;
    if (repo.size() > key.size() && repo.compare(0, key.size(), key) == 0 && repo[key.size()] == '/') {
      return appendRest ? entry->second + repo.substr(key.size()) : entry->second;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ModelRegistry::baseURL() {
  {
    std::lock_guard lock(state().mutex);
    if (state().customBase) return *state().customBase;
  }
  if (const char* v = std::getenv("REGISTRY_URL")) return v;
  if (const char* v = std::getenv("MODEL_REGISTRY_URL")) return v;
  return kPublicHubEndpoint;
}

void ModelRegistry::setBaseURL(const std::string& url) {
  std::lock_guard lock(state().mutex);
  state().customBase = url;
}

void ModelRegistry::clearBaseURL() {
  std::lock_guard lock(state().mutex);
  state().customBase.reset();
}

std::map<std::string, std::string>& ModelRegistry::repoOverrides() {
  static std::map<std::string, std::string> m;
  return m;
}

std::map<std::string, std::string>& ModelRegistry::revisionOverrides() {
  static std::map<std::string, std::string> m;
  return m;
}

std::string ModelRegistry::resolveModel(const std::string& repo, const std::string& path,
                                        const std::string& revision) {
  return checked(baseURL() + "/" + mapRepoPath(repo) + "/resolve/" + revision + "/" + path);
}

std::string ModelRegistry::apiModels(const std::string& repo, const std::string& suffix) {
  return checked(baseURL() + "/api/models/" + mapRepoPath(repo) + "/" + suffix);
}

std::string ModelRegistry::resolveDataset(const std::string& repo, const std::string& path,
                                          const std::string& revision) {
  return checked(baseURL() + "/datasets/" + repo + "/resolve/" + revision + "/" + path);
}

std::string ModelRegistry::resolveDatasetBase(const std::string& repo, const std::string& revision) {
  return baseURL() + "/datasets/" + repo + "/resolve/" + revision;
}

std::string ModelRegistry::apiDatasets(const std::string& repo, const std::string& suffix) {
  return checked(baseURL() + "/api/datasets/" + repo + "/" + suffix);
}

std::string ModelRegistry::mapRepoPath(const std::string& repo) {
  return mapByLongestKey(repoOverrides(), repo, true).value_or(repo);
}

std::string ModelRegistry::mapRevision(const std::string& repo, const std::string& defaultRevision) {
  return mapByLongestKey(revisionOverrides(), repo, false).value_or(defaultRevision);
}

std::optional<platform::http::ProxySettings> ModelRegistry::configureProxySettings() {
  platform::http::ProxySettings merged;
  if (const char* v = std::getenv("https_proxy")) {
    if (auto p = parseProxyURL(v, "HTTPS")) merged.https = p->https;
  }
  if (const char* v = std::getenv("http_proxy")) {
    if (auto p = parseProxyURL(v, "HTTP")) merged.http = p->http;
  }
  if (!merged.https && !merged.http) return std::nullopt;
  return merged;
}

std::optional<platform::http::ProxySettings> ModelRegistry::parseProxyURL(const std::string& text,
                                                                         const std::string& type) {
  auto url = platform::http::Url::parse(text);
  if (!url || url->host.empty() || !url->port) {
    // The proxy URL may carry credentials: never log the password.
    registryLogger().warning("Invalid " + type + " proxy URL: " + platform::http::redactedURL(text));
    return std::nullopt;
  }
  platform::http::ProxySettings settings;
  platform::http::ProxySettings::Endpoint endpoint{url->host, *url->port};
  if (type == "HTTPS") {
    settings.https = endpoint;
  } else if (type == "HTTP") {
    settings.http = endpoint;
  } else {
    return std::nullopt;
  }
  registryLogger().info("Configured " + type + " proxy: " + url->host + ":" + std::to_string(*url->port));
  return settings;
}

}  // namespace sonveil
