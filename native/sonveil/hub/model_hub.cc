#include "sonveil/hub/model_hub.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/base/paths.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/folder_lock.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/system_info.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using detail::downloadLogger;

std::string lastComponent(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool inBundle(const std::string& p) {
  return p.ends_with(".mlmodelc") || p.ends_with(".mlpackage") || p.find(".mlmodelc/") != std::string::npos ||
         p.find(".mlpackage/") != std::string::npos;
}

std::string effectiveRevision(Repo repo) { return ModelRegistry::mapRevision(repo.remotePath(), repo.revision()); }

void report(const ProgressHandler& handler, double fraction, DownloadPhase phase) {
  if (handler) handler(DownloadProgress{fraction, std::move(phase)});
}

// The repository folder of a row, refused when the catalogue's folder name would leave the root.
fs::path repositoryFolder(Repo repo, const fs::path& directory) {
  fs::path folder = directory / repo.folderName();
  if (!ModelCache::isSafeRelativePath(repo.folderName()) || !ModelCache::isInside(folder, directory)) {
    throw DownloadError::invalidArtifact(repo.folderName(), "unsafe path outside the repository folder");
  }
  return folder;
}

// Creates the destination's parent folder inside `folder`, then checks again that no symbolic
// link created meanwhile leads it out. Without `recoverBlockedPaths` a file where a folder must
// be fails the transfer instead of being replaced.
fs::path prepareDestination(const fs::path& folder, const std::string& relative, bool recoverBlockedPaths) {
  fs::path destination = ModelCache::confinedPath(folder, relative);
  if (recoverBlockedPaths) {
    ModelCache::createDirectoryRobustly(destination.parent_path(), folder);
  } else {
    fs::create_directories(destination.parent_path());
  }
  return ModelCache::confinedPath(folder, relative);
}

}  // namespace

bool ModelHub::offlineMode() { return HFClient::offlineMode(); }
void ModelHub::setOfflineMode(bool offline) { HFClient::setOfflineMode(offline); }
std::shared_ptr<platform::http::HttpClient> ModelHub::session() { return HFClient::session(); }

HFTreeLister::Include ModelHub::repoIncludeRule(const std::optional<std::string>& subPath,
                                               const std::vector<std::string>& patterns) {
  return [subPath, patterns](const std::string& p, bool isDirectory) {
    std::string pPlus = p + "/";
    auto matches = [&] {
      return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& l) { return p.starts_with(l); });
    };
    auto reaches = [&] {
      return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& l) { return l.starts_with(pPlus); });
    };
    if (isDirectory) {
      if (!subPath) return patterns.empty() || matches() || reaches();
      if (inBundle(p) && !patterns.empty()) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& l) { return pPlus.starts_with(l); }) ||
               reaches();
      }
      if (p == *subPath || p.starts_with(*subPath + "/")) return true;
      if (patterns.empty()) return false;
      return matches() || reaches();
    }
    if (!subPath) {
      if (patterns.empty()) return true;
      if (matches() || std::find(patterns.begin(), patterns.end(), pPlus) != patterns.end()) return true;
      return p.ends_with(".json") || p.ends_with(".txt");
    }
    if (!p.starts_with(*subPath + "/")) return false;
    if (inBundle(p)) return patterns.empty() || matches();
    return patterns.empty() || matches() || p.ends_with(".json") || p.ends_with(".model") || p.ends_with(".bin");
  };
}

std::vector<RemoteFile> ModelHub::filesForLegacyAdoption(const std::vector<RemoteFile>& listed,
                                                         const fs::path& folder, Repo repo,
                                                         const std::string& revision,
                                                         const std::optional<std::string>& subPath,
                                                         bool includeRepoRootFiles,
                                                         const HFTreeLister::Fetch& fetch) {
  auto contents = ModelCache::legacyCacheContents(folder, revision);
  if (!contents) return listed;

  auto relativeOf = [&](const std::string& p) { return ModelCache::localRelativePath(p, subPath); };
  auto covers = [&](const std::string& r, bool isDirectory) {
    for (const auto& b : contents->bundles) {
      if (b.empty() || r == b || r.starts_with(b + "/")) return true;
      if (isDirectory && b.starts_with(r + "/")) return true;
    }
    return false;
  };
  auto include = [&](const std::string& p, bool isDirectory) {
    std::string r = relativeOf(p);
    if (covers(r, isDirectory) || contents->files.count(r)) return true;
    if (!isDirectory) return false;
    return std::any_of(contents->files.begin(), contents->files.end(),
                       [&](const std::string& f) { return f.starts_with(r + "/"); });
  };
  auto legacy = HFTreeLister::listTree(repo.remotePath(), revision, subPath.value_or(""), include, fetch);

  std::set<std::string> relatives;
  for (const auto& f : listed) relatives.insert(relativeOf(f.path));
  for (const auto& f : legacy) relatives.insert(relativeOf(f.path));
  std::set<std::string> missingRoot;
  for (const auto& f : contents->files) {
    if (f.find('/') == std::string::npos && !relatives.count(f)) missingRoot.insert(f);
  }
  if (includeRepoRootFiles && subPath && !missingRoot.empty()) {
    auto root = HFTreeLister::listTree(
        repo.remotePath(), revision, "",
        [&](const std::string& p, bool isDirectory) { return !isDirectory && missingRoot.count(p) > 0; }, fetch);
    legacy.insert(legacy.end(), root.begin(), root.end());
  }

  std::vector<RemoteFile> result = listed;
  std::set<std::string> seen;
  for (const auto& f : listed) seen.insert(f.path);
  for (const auto& f : legacy) {
    if (seen.insert(f.path).second) result.push_back(f);
  }
  return result;
}

void ModelHub::download(Repo repo, const fs::path& directory, const std::optional<std::string>& variant,
                        const std::set<std::string>& additionalModelNames, const DownloadConfig& config,
                        ProgressHandler progressHandler, Session configuration,
                        const platform::CancellationToken& cancel) {
  const std::string& folderName = repo.folderName();
  if (HFClient::offlineMode()) throw DownloadError::networkDisabled("download(" + folderName + ")");
  downloadLogger().info("Downloading " + folderName + " from HuggingFace...");

  HFTreeLister::Fetch fetch = HFTreeLister::fetch(configuration, cancel);
  fs::path folder = repositoryFolder(repo, directory);
  std::string revision = effectiveRevision(repo);
  // Held through the presence check, so a store that waited finds the other's files complete.
  FolderLock folderLock = FolderLock::acquire(folder, cancel);

  std::set<std::string> required = ModelNames::getRequiredModelNames(repo, variant);
  required.insert(additionalModelNames.begin(), additionalModelNames.end());
  const std::optional<std::string>& subPath = repo.subPath();
  std::vector<std::string> patterns;
  for (const auto& name : required) patterns.push_back((subPath ? *subPath + "/" : "") + name + "/");

  report(progressHandler, 0, DownloadPhase::listing());
  auto listed = HFTreeLister::listTree(repo.remotePath(), revision, subPath.value_or(""),
                                       repoIncludeRule(subPath, patterns), fetch);

  if (subPath) {
    std::set<std::string> listedNames;
    for (const auto& f : listed) listedNames.insert(lastComponent(f.path));
    std::set<std::string> missing;
    for (const auto& name : required) {
      if (!name.ends_with(".mlmodelc") && !name.ends_with(".mlpackage") && !listedNames.count(lastComponent(name))) {
        missing.insert(lastComponent(name));
      }
    }
    if (!missing.empty()) {
      auto root = HFTreeLister::listTree(
          repo.remotePath(), revision, "",
          [&](const std::string& p, bool isDirectory) { return !isDirectory && missing.count(lastComponent(p)) > 0; },
          fetch);
      listed.insert(listed.end(), root.begin(), root.end());
    }
  }

  // Every listed path must stay inside the folder before anything on disk is touched.
  std::set<std::string> listedPaths;
  for (const auto& f : listed) {
    ModelCache::confinedPath(folder, ModelCache::localRelativePath(f.path, subPath));
    listedPaths.insert(f.path);
  }

  auto adoption = filesForLegacyAdoption(listed, folder, repo, revision, subPath, true, fetch);
  ModelCache::adoptLegacyCache(folder, revision, adoption, subPath);
  ModelCache::prepareForDownload(folder, revision);

  std::vector<RemoteFile> files;
  for (const auto& f : adoption) {
    if (listedPaths.count(f.path)) files.push_back(f);
  }
  int count = static_cast<int>(files.size());
  downloadLogger().info("Found " + std::to_string(count) + " files to download");

  int64_t totalBytes = 0;
  for (const auto& f : files) totalBytes += std::max<int64_t>(f.size, 0);
  int64_t doneBytes = 0;
  ProgressReporter reporter{progressHandler, 0.5};
  for (int i = 0; i < count; ++i) {
    const RemoteFile& file = files[static_cast<size_t>(i)];
    cancel.checkCancelled();
    fs::path destination = prepareDestination(folder, ModelCache::localRelativePath(file.path, subPath), true);
    ByteCallback onBytes =
        progressHandler ? reporter.liveBytesCallback(doneBytes, totalBytes, i, count) : ByteCallback();
    auto outcome = FileDownloader::ensure(file, repo.remotePath(), destination, revision, true, config,
                                          configuration, onBytes, cancel);
    doneBytes += std::max<int64_t>(file.size, 0);
    if (outcome != FileDownloader::Outcome::downloaded) continue;
    int completed = i + 1;
    if (completed % 10 == 0 || completed == count) {
      downloadLogger().info("Downloaded " + std::to_string(completed) + "/" + std::to_string(count) + " files");
    }
    if (progressHandler) {
      double fraction = totalBytes >= 1 ? static_cast<double>(doneBytes) / static_cast<double>(totalBytes)
                                        : static_cast<double>(completed) / count;
      report(progressHandler, std::min(fraction, 1.0) * 0.5, DownloadPhase::downloading(completed, count));
    }
  }

  ModelCache::verifyModelsPresent(folder, required);
  downloadLogger().info("Downloaded all required models for " + folderName);
}

void ModelHub::download(Repo repo, const std::string& subdirectory, const fs::path& to, const DownloadConfig& config,
                        ProgressHandler progressHandler, SkipPredicate shouldSkip, Session configuration,
                        const platform::CancellationToken& cancel) {
  const std::string& folderName = repo.folderName();
  if (HFClient::offlineMode()) {
    throw DownloadError::networkDisabled("download(" + folderName + "/" + subdirectory + ")");
  }
  if (!ModelCache::isSafeRelativePath(subdirectory)) {
    throw DownloadError::invalidArtifact(subdirectory, "unsafe path outside the repository folder");
  }
  HFTreeLister::Fetch fetch = HFTreeLister::fetch(configuration, cancel);
  // The same lock as the whole-repository download of this folder.
  FolderLock folderLock = FolderLock::acquire(to, cancel);
  report(progressHandler, 0, DownloadPhase::listing());
  std::string revision = effectiveRevision(repo);

  auto listed = HFTreeLister::listTree(
      repo.remotePath(), revision, subdirectory,
      [&](const std::string& p, bool) { return !shouldSkip || !shouldSkip(p); }, fetch);
  std::set<std::string> listedPaths;
  for (const auto& f : listed) {
    ModelCache::confinedPath(to, f.path);
    listedPaths.insert(f.path);
  }
  fs::path subFolder = to / subdirectory;

  auto adoption = filesForLegacyAdoption(listed, subFolder, repo, revision, subdirectory, false, fetch);
  ModelCache::adoptLegacyCache(subFolder, revision, adoption, subdirectory);
  ModelCache::prepareForDownload(subFolder, revision);

  std::vector<RemoteFile> files;
  for (const auto& f : adoption) {
    if (listedPaths.count(f.path)) files.push_back(f);
  }
  int count = static_cast<int>(files.size());
  downloadLogger().info("Found " + std::to_string(count) + " files in " + subdirectory);
  int64_t totalBytes = 0;
  for (const auto& f : files) totalBytes += std::max<int64_t>(f.size, 0);
  report(progressHandler, count == 0 ? 1.0 : 0.0, DownloadPhase::downloading(0, count));

  ConcurrentProgress progress(ProgressReporter{progressHandler, 1.0}, totalBytes, count);
  int window = std::min(std::max(config.maxConcurrentFiles, 1), count);

  // The first failure cancels the others; the call waits for all of them before throwing it.
  platform::CancellationToken group;
  cancel.onCancel([group] { group.cancel(); });
  std::mutex mutex;
  int nextIndex = 0;
  std::exception_ptr firstError;
  auto worker = [&] {
    while (true) {
      int index;
      {
        std::lock_guard lock(mutex);
        if (firstError || nextIndex >= count) return;
        index = nextIndex++;
      }
      const RemoteFile& file = files[static_cast<size_t>(index)];
      try {
        group.checkCancelled();
        fs::path destination = prepareDestination(to, file.path, false);
        ByteCallback onBytes =
            file.size >= 1 && progressHandler ? progress.liveBytesCallback(index) : ByteCallback();
        auto outcome = FileDownloader::ensure(file, repo.remotePath(), destination, revision, false, config,
                                              configuration, onBytes, group);
        int completed = progress.fileCompleted(index, file.size);
        if (outcome != FileDownloader::Outcome::alreadyPresent && (completed % 5 == 0 || completed == count)) {
          downloadLogger().info("Downloaded " + std::to_string(completed) + "/" + std::to_string(count) + " " +
                                subdirectory + " files");
        }
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!firstError) {
          firstError = std::current_exception();
          group.cancel();
        }
        return;
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < window; ++i) workers.emplace_back(worker);
  for (auto& t : workers) t.join();
  if (firstError) std::rethrow_exception(firstError);

  downloadLogger().info("Downloaded " + subdirectory + " from " + folderName);
}

std::string ModelHub::fetchFile(const std::string& url, const std::string& description, int maxAttempts,
                                double minBackoff, const platform::CancellationToken& cancel) {
  if (HFClient::offlineMode()) throw DownloadError::networkDisabled("fetchFile(" + description + ")");
  return FileDownloader::fetchData(url, description, maxAttempts, minBackoff, nullptr, cancel);
}

std::pair<std::string, platform::http::HttpResponse> ModelHub::fetchWithAuth(const std::string& url,
                                                                            const platform::CancellationToken& cancel,
                                                                            size_t maxBytes) {
  if (HFClient::offlineMode()) throw DownloadError::networkDisabled("fetchWithAuth(" + url + ")");
  platform::http::HttpRequest request;
  request.url = url;
  request.timeout = 1800;
  // The token goes only to the configured hub.
  HFClient::authorize(request);
  std::string body;
  auto response = HFClient::session()->load(request, body, cancel, maxBytes);
  return {std::move(body), std::move(response)};
}

// MARK: loading support

std::string ModelHub::quotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out + "]";
}

void ModelHub::logHostSummaryOnce() { SystemInfo::logOnce(downloadLogger()); }

ModelHub::LoadedModels ModelHub::loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
                                                const fs::path& directory, coreml::MLComputeUnits computeUnits,
                                                const std::optional<std::string>& variant,
                                                const DownloadConfig& config, const ProgressHandler& progressHandler,
                                                const platform::CancellationToken& cancel) {
  logHostSummaryOnce();
  fs::create_directories(directory);
  fs::path folder = repositoryFolder(repo, directory);
  std::string revision = effectiveRevision(repo);
  std::set<std::string> standard = ModelNames::getRequiredModelNames(repo, variant);
  std::set<std::string> extra;
  for (const auto& name : modelNames) {
    if (!standard.count(name)) extra.insert(name);
  }
  std::set<std::string> wanted = standard;
  wanted.insert(extra.begin(), extra.end());

  bool current = ModelCache::isCurrent(folder, revision);
  std::vector<std::string> missing = current ? ModelCache::missingModels(folder, wanted)
                                             : std::vector<std::string>(wanted.begin(), wanted.end());
  if (missing.empty()) {
    downloadLogger().info("Found " + repo.folderName() + " locally, no download needed");
    report(progressHandler, 0.5, DownloadPhase::downloading(0, 0));
  } else if (HFClient::offlineMode()) {
    downloadLogger().error("Offline mode: required models missing at " + folder.string() + ": " + quotedList(missing));
    throw DownloadError::modelMissing(repo.folderName(), missing);
  } else {
    downloadLogger().info("Models not found in cache at " + folder.string());
    download(repo, directory, variant, extra, config, progressHandler, nullptr, cancel);
  }

  coreml::MLModelConfiguration configuration = MLModelConfigurationUtils::defaultConfiguration(computeUnits);
  LoadedModels models;
  size_t n = modelNames.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = modelNames[i];
    cancel.checkCancelled();
    // A model name reaches the file system only as a path inside the folder.
    fs::path bundle = ModelCache::confinedPath(folder, name);
    ModelCache::validateCompiledModelLayout(bundle, name);
    report(progressHandler, 0.5 + (0.5 * static_cast<double>(i)) / static_cast<double>(n),
           DownloadPhase::compiling(name));
    auto start = std::chrono::steady_clock::now();
    auto model = coreml::MLModel::load(bundle, configuration);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    models[name] = std::move(model);
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.2f", ms);
    downloadLogger().info("Compiled model " + name + " in " + elapsed + " ms :: " + SystemInfo::summary());
  }
  report(progressHandler, 1.0, DownloadPhase::compiling(""));
  return models;
}

ModelHub::LoadedModels ModelHub::loadModels(Repo repo, const std::vector<std::string>& modelNames,
                                            const fs::path& directory, coreml::MLComputeUnits computeUnits,
                                            const std::optional<std::string>& variant, const DownloadConfig& config,
                                            ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  logHostSummaryOnce();
  try {
    return loadModelsOnce(repo, modelNames, directory, computeUnits, variant, config, progressHandler, cancel);
  } catch (...) {
    if (!shouldPurgeAfterFailure(std::current_exception())) throw;
  }
  purgeRepositoryFolder(repo, directory);
  try {
    return loadModelsOnce(repo, modelNames, directory, computeUnits, variant, config, progressHandler, cancel);
  } catch (...) {
    std::set<std::string> required = ModelNames::getRequiredModelNames(repo, variant);
    required.insert(modelNames.begin(), modelNames.end());
    afterSecondFailure(repo, directory, required, std::current_exception());
    throw;
  }
}

void ModelHub::ensureCacheComplete(Repo repo, const fs::path& directory, const std::set<std::string>& requiredFiles,
                                   const std::optional<std::string>& variant, const DownloadConfig& config,
                                   const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  fs::path folder = repositoryFolder(repo, directory);
  std::string revision = effectiveRevision(repo);
  std::set<std::string> standard = ModelNames::getRequiredModelNames(repo, variant);
  std::set<std::string> extra;
  for (const auto& name : requiredFiles) {
    if (!standard.count(name)) extra.insert(name);
  }
  std::vector<std::string> incomplete = ModelCache::isCurrent(folder, revision)
                                            ? ModelCache::incompleteFiles(folder, requiredFiles)
                                            : std::vector<std::string>(requiredFiles.begin(), requiredFiles.end());
  if (incomplete.empty()) {
    downloadLogger().info("Found " + repo.folderName() + " locally, no download needed");
    return;
  }
  if (HFClient::offlineMode()) {
    downloadLogger().error("Offline mode: required models missing or incomplete at " + folder.string() + ": " +
                           quotedList(incomplete));
    throw DownloadError::modelMissing(repo.folderName(), incomplete);
  }
  downloadLogger().info("Models missing or incomplete in cache at " + folder.string() + ": " + quotedList(incomplete));
  download(repo, directory, variant, extra, config, progressHandler, nullptr, cancel);
}

bool ModelHub::shouldPurgeAfterFailure(const std::exception_ptr& error) {
  std::string description = platform::describe(error);
  if (HFClient::offlineMode()) {
    downloadLogger().warning("Offline mode: load failed and re-download blocked. " + description);
    return false;
  }
  if (RetryPolicy::isCancellation(error)) {
    downloadLogger().info("Load cancelled; preserving model cache. " + description);
    return false;
  }
  if (RetryPolicy::isRetryable(error)) {
    downloadLogger().warning("Load failed with transient network error; preserving model cache for resume. " + description);
    return false;
  }
  downloadLogger().warning("First load failed: " + description);
  downloadLogger().info("Deleting cache and re-downloading\u2026");
  return true;
}

void ModelHub::purgeRepositoryFolder(Repo repo, const fs::path& directory) {
  // Only a catalogue row's own folder strictly inside the models root is ever deleted.
  fs::path folder;
  try {
    folder = repositoryFolder(repo, directory);
  } catch (const DownloadError&) {
    downloadLogger().warning("Refusing to delete " + (directory / repo.folderName()).string() +
                             ": not a repository folder inside the models directory");
    return;
  }
  ModelCache::purgeCorruptedCache(folder);
}

void ModelHub::afterSecondFailure(Repo repo, const fs::path& directory, const std::set<std::string>& requiredFiles,
                                  const std::exception_ptr& error) {
  if (RetryPolicy::isCancellation(error)) return;
  logLoadFailureSizeDiagnosis(repo, directory, requiredFiles);
}

void ModelHub::logLoadFailureSizeDiagnosis(Repo repo, const fs::path& directory,
                                           const std::set<std::string>& requiredFiles) {
  if (HFClient::offlineMode()) return;
  fs::path folder = directory / repo.folderName();
  std::string revision = effectiveRevision(repo);
  const auto& subPath = repo.subPath();
  std::vector<std::string> patterns;
  for (const auto& name : requiredFiles) patterns.push_back((subPath ? *subPath + "/" : "") + name);
  std::vector<RemoteFile> listed;
  try {
    listed = HFTreeLister::listTree(
        repo.remotePath(), revision, subPath.value_or(""),
        [&](const std::string& p, bool isDirectory) {
          for (const auto& l : patterns) {
            if (p == l || p.starts_with(l + "/")) return true;
            if (isDirectory && l.starts_with(p + "/")) return true;
          }
          return false;
        },
        HFTreeLister::fetch());
  } catch (...) {
    downloadLogger().warning("Load-failure size diagnosis unavailable: " + platform::describe(std::current_exception()));
    return;
  }
  auto undersized = ModelCache::undersizedFiles(listed, folder, subPath);
  if (!undersized.empty()) {
    std::string records;
    for (size_t i = 0; i < undersized.size(); ++i) records += (i ? ", " : "") + undersized[i];
    downloadLogger().error("Load still failing and " + std::to_string(undersized.size()) + " " + repo.folderName() +
                           " file(s) are smaller than their published HuggingFace size \u2014 the cache is truncated; clear "
                           "it (ModelHub.clearCache) and re-download: " +
                           records);
    return;
  }
  downloadLogger().error("Load still failing but all " + std::to_string(listed.size()) + " required " + repo.folderName() +
                         " files match their published HuggingFace sizes \u2014 the download is intact and re-downloading "
                         "cannot fix this. The model likely cannot run on this hardware/OS; try a different precision or "
                         "variant.");
}

void ModelHub::clearCache(Repo repo, const fs::path& directory) {
  fs::path folder = directory / repo.folderName();
  if (!ModelCache::isSafeRelativePath(repo.folderName()) || !ModelCache::isInside(folder, directory)) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

void ModelHub::clearAllCaches() {
  std::error_code ec;
  fs::remove_all(platform::applicationSupportDirectory() / "Sonveil" / "Models", ec);
  fs::remove_all(platform::homeDirectory() / ".cache" / "sonveil", ec);
  downloadLogger().info("All model caches cleared");
}

}  // namespace sonveil
