#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/file_downloader.h"
#include "sonveil/hub/hf_tree_lister.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/remote_file.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// The door through which model repositories come from the hub into the models directory:
// listing, adoption of older caches and verified resumable transfers. Loading them is
// ModelLoader's.
class ModelHub {
 public:
  // The HTTP session for listings and transfers; null means the shared hub session.
  using Session = FileDownloader::Session;
  // Given a path, true leaves the entry (and everything under a folder) out.
  using SkipPredicate = std::function<bool(const std::string& path)>;

  // The process-wide offline switch (held by HFClient).
  static bool offlineMode();
  static void setOfflineMode(bool offline);
  static std::shared_ptr<platform::http::HttpClient> session();

  // Makes the required files of `repo` (for `variant`, plus `additionalModelNames`) present in
  // `directory` / folder name. Progress covers 0 to 0.5.
  static void download(Repo repo, const std::filesystem::path& directory,
                       const std::optional<std::string>& variant = std::nullopt,
                       const std::set<std::string>& additionalModelNames = {},
                       const DownloadConfig& config = DownloadConfig::defaultConfig(),
                       ProgressHandler progressHandler = nullptr, Session configuration = nullptr,
                       const platform::CancellationToken& cancel = platform::CancellationToken());

  // Fetches every file under `subdirectory` of the repository into `to` (the repository
  // folder), up to config.maxConcurrentFiles at a time. Progress covers 0 to 1.
  static void download(Repo repo, const std::string& subdirectory, const std::filesystem::path& to,
                       const DownloadConfig& config = DownloadConfig::defaultConfig(),
                       ProgressHandler progressHandler = nullptr, SkipPredicate shouldSkip = nullptr,
                       Session configuration = nullptr,
                       const platform::CancellationToken& cancel = platform::CancellationToken());

  static HFTreeLister::Include repoIncludeRule(const std::optional<std::string>& subPath,
                                               const std::vector<std::string>& patterns);

  static std::string fetchFile(const std::string& url, const std::string& description, int maxAttempts,
                               double minBackoff,
                               const platform::CancellationToken& cancel = platform::CancellationToken());
  // Listing pages and small JSON files: far below this.
  static constexpr size_t kMaxFetchWithAuthBytes = size_t{64} << 20;
  // The body and the response as they come; the status is not examined. A body over `maxBytes`
  // fails with URLError::dataLengthExceedsMaximum.
  static std::pair<std::string, platform::http::HttpResponse> fetchWithAuth(
      const std::string& url, const platform::CancellationToken& cancel = platform::CancellationToken(),
      size_t maxBytes = kMaxFetchWithAuthBytes);

  // The package's public load entry points, as its callers know them; they are ModelLoader's.
  // The engines call ModelLoader itself.
  using LoadedModels = ModelLoader::LoadedModels;
  static LoadedModels loadModels(Repo repo, const std::vector<std::string>& modelNames,
                                 const std::filesystem::path& directory,
                                 coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine,
                                 const std::optional<std::string>& variant = std::nullopt,
                                 const DownloadConfig& config = DownloadConfig::defaultConfig(),
                                 ProgressHandler progressHandler = nullptr,
                                 const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return ModelLoader::loadModels(repo, modelNames, directory, computeUnits, variant, config,
                                   std::move(progressHandler), cancel);
  }
  template <typename Load>
  static auto loadWithRecovery(Repo repo, const std::filesystem::path& directory,
                               const std::set<std::string>& requiredFiles,
                               const std::optional<std::string>& variant, const DownloadConfig& config,
                               ProgressHandler progressHandler, Load&& load,
                               const platform::CancellationToken& cancel = platform::CancellationToken())
      -> decltype(load()) {
    return ModelLoader::loadWithRecovery(repo, directory, requiredFiles, variant, config, std::move(progressHandler),
                                         std::forward<Load>(load), cancel);
  }

  // Removes `directory` / folder name; never fails.
  static void clearCache(Repo repo, const std::filesystem::path& directory);
  // Removes the default models root and the synthesis cache root; never fails.
  static void clearAllCaches();

 private:
  // The listed files plus those of an unmarked older cache that the hub still lists.
  static std::vector<RemoteFile> filesForLegacyAdoption(const std::vector<RemoteFile>& listed,
                                                        const std::filesystem::path& folder, Repo repo,
                                                        const std::string& revision,
                                                        const std::optional<std::string>& subPath,
                                                        bool includeRepoRootFiles, const HFTreeLister::Fetch& fetch);
};

}  // namespace sonveil
