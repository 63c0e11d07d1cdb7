#include "sonveil/hub/model_hub.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/base/paths.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/folder_lock.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/model_registry.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using detail::downloadLogger;
using detail::effectiveRevision;
using detail::repositoryFolder;

std::string lastComponent(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool inBundle(const std::string& p) {
  return p.ends_with(".mlmodelc") || p.ends_with(".mlpackage") || p.find(".mlmodelc/") != std::string::npos ||
         p.find(".mlpackage/") != std::string::npos;
}

void report(const ProgressHandler& handler, double fraction, DownloadPhase phase) {
  if (handler) handler(DownloadProgress{fraction, std::move(phase)});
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

// The longest name of one entry and of a whole path (its terminating NUL included) that the
// file system `folder` is on (or will be made on) takes, in bytes.
struct NameLimits {
  size_t name = NAME_MAX;
  size_t path = PATH_MAX;
};

NameLimits nameLimits(const fs::path& folder) {
  std::error_code ec;
  fs::path existing = fs::absolute(folder, ec);
  if (ec) return {};
  while (!fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path())
    existing = existing.parent_path();
  NameLimits limits;
  if (const long name = ::pathconf(existing.c_str(), _PC_NAME_MAX); name > 0) limits.name = static_cast<size_t>(name);
  if (const long path = ::pathconf(existing.c_str(), _PC_PATH_MAX); path > 0) limits.path = static_cast<size_t>(path);
  return limits;
}

// A listed name the file system cannot hold is refused before anything is fetched: the whole
// path `relative` takes in `cacheFolder` and each of its names.
void checkFits(const fs::path& cacheFolder, const std::string& relative, const std::string& listedPath,
               const NameLimits& limits) {
  for (size_t start = 0; start <= relative.size();) {
    const size_t slash = std::min(relative.find('/', start), relative.size());
    if (slash - start > limits.name) {
      throw DownloadError::invalidArtifact(listedPath, "a name of " + std::to_string(slash - start) +
                                                           " bytes, longer than the file system takes (" +
                                                           std::to_string(limits.name) + ")");
    }
    start = slash + 1;
  }
  std::error_code ec;
  const size_t length = fs::absolute(cacheFolder / relative, ec).native().size();
  if (!ec && length + 1 > limits.path) {
    throw DownloadError::invalidArtifact(listedPath, "a path of " + std::to_string(length) +
                                                         " bytes, longer than the file system takes (" +
                                                         std::to_string(limits.path - 1) + ")");
  }
}

// Holds a listing to what a download may write into `cacheFolder`, where `relativeOf` places a
// listed path: each place once (its first entry stands), inside the folder, clear of the cache's
// own names, never both a file and a folder, and within the names and paths the file system
// takes; no size beyond kMaxDownloadBytes, alone or all together (`what` names the whole).
// Returns the total of the listed sizes. Anything else is refused with
// DownloadError::invalidArtifact before anything is written.
int64_t holdListing(std::vector<RemoteFile>& listed, const fs::path& cacheFolder, const std::string& what,
                    const std::function<std::string(const std::string&)>& relativeOf) {
  const std::string limit = std::to_string(kMaxDownloadBytes);
  std::vector<RemoteFile> kept;
  std::map<std::string, std::string> pathOf;  // place -> listed path
  int64_t total = 0;
  const NameLimits limits = nameLimits(cacheFolder);
  for (auto& file : listed) {
    const std::string relative = relativeOf(file.path);
    if (!pathOf.emplace(relative, file.path).second) continue;  // listed twice: the first entry stands
    checkFits(cacheFolder, relative, file.path, limits);
    ModelCache::confinedPath(cacheFolder, relative);
    if (ModelCache::isReservedName(relative)) {
      throw DownloadError::invalidArtifact(file.path, "listed under a name the model cache keeps for itself");
    }
    if (file.size > kMaxDownloadBytes) {
      throw DownloadError::invalidArtifact(file.path, "listed size of " + std::to_string(file.size) +
                                                          " bytes, more than " + limit + " bytes");
    }
    total += std::max<int64_t>(file.size, 0);  // both at most 2^48: no overflow
    if (total > kMaxDownloadBytes) {
      throw DownloadError::invalidArtifact(what, "listed sizes add up to more than " + limit + " bytes");
    }
    kept.push_back(std::move(file));
  }
  for (const auto& [relative, path] : pathOf) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
      if (auto file = pathOf.find(relative.substr(0, slash)); file != pathOf.end()) {
        throw DownloadError::invalidArtifact(file->second, "listed both as a file and as a folder");
      }
    }
  }
  listed = std::move(kept);
  return total;
}

// "<file>.partial" and its ".etag" beside a file are where an earlier layout kept a download in
// progress: taken over into the work folder (and resumed) while the file is missing, removed once
// it is in place. A name the listing holds is a file like any other and stays.
void takeOverLeftovers(const fs::path& destination, const fs::path& partial, const std::string& relative,
                       const std::set<std::string>& listedRelatives) {
  const std::pair<std::string, fs::path> leftovers[] = {{".partial", partial},
                                                        {".partial.etag", fs::path(partial.string() + ".etag")}};
  for (const auto& [suffix, target] : leftovers) {
    if (listedRelatives.count(relative + suffix)) continue;
    const fs::path old(destination.string() + suffix);
    std::error_code ec;
    if (fs::symlink_status(old, ec).type() != fs::file_type::regular) continue;
    if (!detail::itemExists(destination) && !detail::itemExists(target)) {
      fs::create_directories(target.parent_path(), ec);
      fs::rename(old, target, ec);
      if (!ec) continue;
    }
    fs::remove(old, ec);
  }
}

// Once every listed file is in place nothing in the work folder waits to be resumed: what is
// left there (the partial file of something no longer listed) goes with it.
void removeWorkFolder(const fs::path& cacheFolder) {
  std::error_code ec;
  fs::remove_all(cacheFolder / ModelCache::kWorkFolder, ec);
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

  auto relativeOf = [&](const std::string& p) { return ModelCache::localRelativePath(p, subPath); };
  const int64_t totalBytes = holdListing(listed, folder, folderName, relativeOf);
  std::set<std::string> listedPaths, listedRelatives;
  for (const auto& f : listed) {
    listedPaths.insert(f.path);
    listedRelatives.insert(relativeOf(f.path));
  }

  auto adoption = filesForLegacyAdoption(listed, folder, repo, revision, subPath, true, fetch);
  // Nothing is written before this point, so a download that cannot even list leaves no trace.
  // Held through the presence check, so a store that waited finds the other's files complete.
  FolderLock folderLock = FolderLock::acquire(folder, cancel);
  ModelCache::adoptLegacyCache(folder, revision, adoption, subPath);
  ModelCache::prepareForDownload(folder, revision);

  std::vector<RemoteFile> files;
  for (const auto& f : adoption) {
    if (listedPaths.count(f.path)) files.push_back(f);
  }
  int count = static_cast<int>(files.size());
  downloadLogger().info("Found " + std::to_string(count) + " files to download");

  int64_t doneBytes = 0;
  ProgressReporter reporter{progressHandler, 0.5};
  for (int i = 0; i < count; ++i) {
    const RemoteFile& file = files[static_cast<size_t>(i)];
    cancel.checkCancelled();
    const std::string relative = relativeOf(file.path);
    fs::path destination = prepareDestination(folder, relative, true);
    const fs::path partial = ModelCache::partialFile(folder, file.path);
    takeOverLeftovers(destination, partial, relative, listedRelatives);
    ByteCallback onBytes =
        progressHandler ? reporter.liveBytesCallback(doneBytes, totalBytes, i, count) : ByteCallback();
    auto outcome = FileDownloader::ensure(file, repo.remotePath(), destination, revision, true, config,
                                          configuration, onBytes, cancel, partial);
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
  removeWorkFolder(folder);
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
  report(progressHandler, 0, DownloadPhase::listing());
  std::string revision = effectiveRevision(repo);

  auto listed = HFTreeLister::listTree(
      repo.remotePath(), revision, subdirectory,
      [&](const std::string& p, bool) { return !shouldSkip || !shouldSkip(p); }, fetch);
  // The folder holds the marker and the work folder; every listed file lies below it.
  const fs::path subFolder = to / subdirectory;
  const std::string inside = subdirectory + "/";
  for (const auto& f : listed) {
    if (!f.path.starts_with(inside)) {
      throw DownloadError::invalidArtifact(f.path, "listed outside the requested folder " + subdirectory);
    }
  }
  auto relativeOf = [&](const std::string& p) { return p.substr(inside.size()); };
  const int64_t totalBytes = holdListing(listed, subFolder, folderName + "/" + subdirectory, relativeOf);
  std::set<std::string> listedPaths, listedRelatives;
  for (const auto& f : listed) {
    listedPaths.insert(f.path);
    listedRelatives.insert(relativeOf(f.path));
  }

  auto adoption = filesForLegacyAdoption(listed, subFolder, repo, revision, subdirectory, false, fetch);
  // The same lock as the whole-repository download of this folder, taken once only writing is left.
  FolderLock folderLock = FolderLock::acquire(to, cancel);
  ModelCache::adoptLegacyCache(subFolder, revision, adoption, subdirectory);
  ModelCache::prepareForDownload(subFolder, revision);

  std::vector<RemoteFile> files;
  for (const auto& f : adoption) {
    if (listedPaths.count(f.path)) files.push_back(f);
  }
  int count = static_cast<int>(files.size());
  downloadLogger().info("Found " + std::to_string(count) + " files in " + subdirectory);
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
        const fs::path partial = ModelCache::partialFile(subFolder, file.path);
        takeOverLeftovers(destination, partial, relativeOf(file.path), listedRelatives);
        ByteCallback onBytes =
            file.size >= 1 && progressHandler ? progress.liveBytesCallback(index) : ByteCallback();
        auto outcome = FileDownloader::ensure(file, repo.remotePath(), destination, revision, false, config,
                                              configuration, onBytes, group, partial);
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

  removeWorkFolder(subFolder);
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

void ModelHub::clearCache(Repo repo, const fs::path& directory) {
  fs::path folder = directory / repo.folderName();
  if (!ModelCache::isSafeRelativePath(repo.folderName()) || !ModelCache::isInside(folder, directory)) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

void ModelHub::clearAllCaches() {
  std::error_code ec;
  fs::remove_all(platform::applicationSupportDirectory() / "Sonveil" / "Models", ec);
  fs::remove_all(platform::cacheDirectory() / "sonveil", ec);
  downloadLogger().info("All model caches cleared");
}

}  // namespace sonveil
