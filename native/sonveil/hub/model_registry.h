#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/http/http_client.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// Where model files and listings are fetched from: the hub base URL, repository and revision
// overrides, and proxies from the environment. Set values before downloads begin.
class ModelRegistry {
 public:
  class Error : public EngineError {
   public:
    explicit Error(const std::string& text)
        : EngineError(EngineErrorKind::invalidConfiguration, "Invalid URL construction: " + text,
                      platform::caseForm("invalidURL", text), text) {}
    const std::string& text() const { return subject(); }
  };

  static constexpr const char* kPublicHubEndpoint = "https://huggingface.co";

  // The custom base if set, else $REGISTRY_URL, else $MODEL_REGISTRY_URL, else the public hub.
  static std::string baseURL();
  static void setBaseURL(const std::string& url);
  static void clearBaseURL();  // back to the environment and the default

  static std::map<std::string, std::string>& repoOverrides();
  static std::map<std::string, std::string>& revisionOverrides();

  static std::string resolveModel(const std::string& repo, const std::string& path, const std::string& revision);
  static std::string apiModels(const std::string& repo, const std::string& suffix);
  static std::string resolveDataset(const std::string& repo, const std::string& path, const std::string& revision);
  static std::string resolveDatasetBase(const std::string& repo, const std::string& revision);
  static std::string apiDatasets(const std::string& repo, const std::string& suffix);

  static std::string mapRepoPath(const std::string& repo);
  static std::string mapRevision(const std::string& repo, const std::string& defaultRevision);

  static std::optional<platform::http::ProxySettings> configureProxySettings();
  // type "HTTPS" or "HTTP"; anything else gives none.
  static std::optional<platform::http::ProxySettings> parseProxyURL(const std::string& text, const std::string& type);
};

}  // namespace sonveil
