#include "sonveil/hub/hf_tree_lister.h"

#include <nlohmann/json.hpp>

#include <set>

#include "platform/http/url.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace {

const AppLogger& treeListerLogger() {
  static const AppLogger l("HFTreeLister");
  return l;
}

struct Budget {
  const HFTreeLister::Limits& limits;
  size_t entries = 0;
  size_t pages = 0;
};

[[noreturn]] void overLimit(const std::string& folder, const std::string& what) {
  treeListerLogger().warning("Listing of " + (folder.empty() ? std::string("repo root") : folder) + " exceeds the " +
                             what + " limit; refusing it.");
  throw DownloadError::invalidResponse();
}

std::vector<RemoteFile> listLevel(const std::string& repo, const std::string& revision,
                                  const std::string& startingAt, const HFTreeLister::Include& include,
                                  const HFTreeLister::Fetch& fetch, Budget& budget, int depth) {
  if (depth > budget.limits.maxDepth) overLimit(startingAt, "folder depth");
  std::string apiPath = startingAt.empty() ? "tree/" + revision : "tree/" + revision + "/" + startingAt;
  std::string current = ModelRegistry::apiModels(repo, apiPath);
  std::vector<RemoteFile> results;
  std::set<std::string> seen;
  while (true) {
    if (!seen.insert(current).second) {
      treeListerLogger().warning("Pagination cursor for " + (startingAt.empty() ? std::string("repo root") : startingAt) +
                                 " repeats " + current + "; stopping after " + std::to_string(seen.size()) + " page(s).");
      return results;
    }
    if (++budget.pages > budget.limits.maxPages) overLimit(startingAt, "page");
    auto [body, response] = fetch(current);
    HFClient::checkRateLimit(response, [&] {
      return startingAt.empty() ? std::string("listing files") : "listing files in " + startingAt;
    });
    HFClient::validateJSONResponse(body, startingAt);
    nlohmann::json json = nlohmann::json::parse(body);
    if (!json.is_array()) throw DownloadError::invalidResponse();
    for (const auto& entry : json) {
      if (!entry.is_object()) throw DownloadError::invalidResponse();
    }
    for (const auto& entry : json) {
      if (++budget.entries > budget.limits.maxEntries) overLimit(startingAt, "entry");
      auto pathIt = entry.find("path");
      auto typeIt = entry.find("type");
      if (pathIt == entry.end() || typeIt == entry.end() || !pathIt->is_string() || !typeIt->is_string()) continue;
      const std::string path = pathIt->get<std::string>();
      const std::string type = typeIt->get<std::string>();
      if (type == "directory") {
        if (!include(path, true)) continue;
        auto nested = listLevel(repo, revision, path, include, fetch, budget, depth + 1);
        results.insert(results.end(), std::make_move_iterator(nested.begin()),
                       std::make_move_iterator(nested.end()));
      } else if (type == "file") {
        if (!include(path, false)) continue;
        RemoteFile file;
        file.path = path;
        if (entry.contains("lfs")) {
          const auto& lfs = entry["lfs"];
          if (lfs.is_object() && lfs.contains("oid") && lfs["oid"].is_string()) {
            file.contentID = RemoteFile::ContentID::lfsSHA256(lfs["oid"].get<std::string>());
          }
        } else if (entry.contains("oid") && entry["oid"].is_string()) {
          file.contentID = RemoteFile::ContentID::gitBlobSHA1(entry["oid"].get<std::string>());
        }
        if (entry.contains("size")) {
          const auto& size = entry["size"];
          if (size.is_number_unsigned()) {
            auto v = size.get<uint64_t>();
            if (v <= static_cast<uint64_t>(INT64_MAX)) file.size = static_cast<int64_t>(v);
          } else if (size.is_number_integer()) {
            file.size = size.get<int64_t>();
          }
        }
        results.push_back(std::move(file));
      }
    }
    auto next = HFClient::nextPageURL(response);
    if (!next) return results;
    current = *next;
  }
}

}  // namespace

HFTreeLister::Fetch HFTreeLister::fetch(std::shared_ptr<platform::http::HttpClient> session,
                                        platform::CancellationToken cancel, const Limits& limits) {
  if (!session) session = HFClient::session();
  const size_t maxBytes = limits.maxPageBytes;
  const double timeLimit = limits.pageTimeLimit;
  return [session, cancel, maxBytes, timeLimit](const std::string& url)
             -> std::pair<std::string, platform::http::HttpResponse> {
    if (HFClient::offlineMode()) {
      auto parsed = platform::http::Url::parse(url);
      throw DownloadError::networkDisabled("listTree(" + (parsed ? parsed->path : url) + ")");
    }
    platform::http::HttpRequest request;
    request.url = url;
    request.timeout = 1800;
    request.totalTimeout = timeLimit;
    HFClient::authorize(request);
    std::string body;
    platform::http::HttpResponse response;
    try {
      response = session->load(request, body, cancel, maxBytes);
    } catch (const platform::http::URLError& e) {
      if (e.urlCode() != platform::http::URLError::dataLengthExceedsMaximum) throw;
      treeListerLogger().warning("Listing page " + url + " is larger than " + std::to_string(maxBytes) + " bytes; refusing it.");
      throw DownloadError::invalidResponse();
    }
    return {std::move(body), std::move(response)};
  };
}

std::vector<RemoteFile> HFTreeLister::listTree(const std::string& repoRemotePath, const std::string& revision,
                                               const std::string& startingAt, const Include& include,
                                               const Fetch& fetch, const Limits& limits) {
  Budget budget{limits};
  return listLevel(repoRemotePath, revision, startingAt, include, fetch, budget, 0);
}

}  // namespace sonveil
