#include "sonveil/hub/model_loader.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/base/process_failure.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/hf_tree_lister.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/random_uuid.h"
#include "sonveil/runtime/system_info.h"
#include "sonveil/runtime/tts_types.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using detail::downloadLogger;
using detail::effectiveRevision;
using detail::repositoryFolder;

// Whether something is at the path (a link is followed); false when it cannot be checked.
bool existsQuietly(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool allPresent(const fs::path& folder, const std::set<std::string>& names) {
  for (const auto& name : names) {
    if (!existsQuietly(folder / name)) return false;
  }
  return true;
}

void reportProgress(const ProgressHandler& handler, double fraction, DownloadPhase phase) {
  if (handler) handler(DownloadProgress{fraction, std::move(phase)});
}

// Whether the failure being handled is the process's own (memory or another resource ran out, a
// library could not be loaded): it reaches the caller as it is, never as a store's error about a
// file or a download, so nobody takes the files for what failed.
bool passesUnchanged() { return platform::isProcessFailure(std::current_exception()); }

// Runs a hub transfer; with `failure` set, its error becomes the store's (a cancellation stays
// a cancellation).
void storeErrors(const ModelLoader::DownloadFailure& failure, const std::function<void()>& transfer) {
  try {
    transfer();
  } catch (const std::exception& e) {
    if (!failure || RetryPolicy::isCancellation(std::current_exception()) || passesUnchanged()) throw;
    std::rethrow_exception(failure(e));
  }
}

// The names a row's standard download does not fetch: they are asked for beside it.
template <typename Names>
std::set<std::string> beyondStandard(const std::set<std::string>& standard, const Names& names) {
  std::set<std::string> extra;
  for (const auto& name : names) {
    if (!standard.count(name)) extra.insert(name);
  }
  return extra;
}

// "[\"a\", \"b\"]"
std::string quotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out + "]";
}

}  // namespace

fs::path ModelLoader::synthesisModelsRoot(const std::optional<fs::path>& directory) {
  if (directory) return *directory;
  fs::path root = TtsCacheDirectory::ensure() / "Models";
  fs::create_directories(root);
  return root;
}

coreml::MLModelConfiguration ModelLoader::configuration(coreml::MLComputeUnits units) {
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = units;
  return configuration;
}

fs::path ModelLoader::ensureFolder(const FolderRequest& request, const AppLogger& logger,
                                   const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  const fs::path folder = request.root / request.repo.folderName();
  if (request.refetch) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Unless the store says otherwise, a half-downloaded bundle counts as missing: it would fail
  // every later load.
  if (request.presenceIsEnough ? allPresent(folder, request.requiredFiles)
                               : ModelCache::incompleteFiles(folder, request.requiredFiles).empty()) {
    if (!request.foundMessage.empty()) logger.info(request.foundMessage + folder.string());
    return folder;
  }
  logger.info(request.downloadMessage);
  downloadFolder(request, progressHandler, cancel);
  return folder;
}

void ModelLoader::downloadFolder(const FolderRequest& request, const ProgressHandler& progressHandler,
                                 const platform::CancellationToken& cancel) {
  storeErrors(request.downloadFailure, [&] {
    ModelHub::download(request.repo, request.root, request.variant, request.additionalNames,
                       DownloadConfig::defaultConfig(), progressHandler, nullptr, cancel);
  });
  if (request.afterDownload) request.afterDownload(request.root / request.repo.folderName());
}

bool ModelLoader::subfolderComplete(const SubfolderRequest& request) {
  if (request.isComplete) return request.isComplete();
  return request.presenceIsEnough ? allPresent(request.destination, request.requiredFiles)
                                  : ModelCache::incompleteFiles(request.destination, request.requiredFiles).empty();
}

bool ModelLoader::ensureSubfolder(const SubfolderRequest& request, const AppLogger& logger,
                                  const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  if (subfolderComplete(request)) return false;
  if (!request.downloadMessage.empty()) logger.info(request.downloadMessage);
  downloadSubfolder(request, progressHandler, cancel);
  if (request.refetchWarning.empty()) return true;
  const std::vector<std::string> incomplete = ModelCache::incompleteFiles(request.destination, request.requiredFiles);
  if (incomplete.empty()) return true;
  // A resumed transfer can leave a bundle that no later resume completes; start those afresh.
  logger.warning(request.refetchWarning);
  for (const auto& name : incomplete) {
    std::error_code ignored;
    fs::remove_all(request.destination / name, ignored);
  }
  downloadSubfolder(request, progressHandler, cancel);
  return true;
}

void ModelLoader::downloadSubfolder(const SubfolderRequest& request, const ProgressHandler& progressHandler,
                                    const platform::CancellationToken& cancel) {
  storeErrors(request.downloadFailure, [&] {
    ModelHub::download(request.repo, request.subdirectory, request.destination, DownloadConfig::defaultConfig(),
                       progressHandler, request.skip, nullptr, cancel);
  });
}

ModelLoader::ModelPtr ModelLoader::open(const fs::path& path, const coreml::MLModelConfiguration& configuration) {
  return coreml::MLModel::load(path, configuration);
}

ModelLoader::ModelPtr ModelLoader::openPackage(const fs::path& package,
                                               const coreml::MLModelConfiguration& configuration) {
  return coreml::MLModel::loadPackage(package, configuration);
}

ModelLoader::ModelPtr ModelLoader::openFile(const fs::path& folder, const std::string& fileName,
                                            const coreml::MLModelConfiguration& configuration,
                                            const FileErrors& errors, const AppLogger* logger) {
  const fs::path path = folder / fileName;
  if (!existsQuietly(path)) std::rethrow_exception(errors.missing(fileName));
  ModelPtr model;
  try {
    model = open(path, configuration);
  } catch (const std::exception& e) {
    if (!errors.unloadable || passesUnchanged()) throw;
    std::rethrow_exception(errors.unloadable(fileName, e));
  }
  if (logger) logger->info("Loaded " + fileName);
  return model;
}

ModelLoader::ModelPtr ModelLoader::openCompiledOrPackage(const fs::path& folder, const std::string& name,
                                                         const coreml::MLModelConfiguration& configuration) {
  const fs::path compiled = folder / (name + ".mlmodelc");
  if (existsQuietly(compiled)) return open(compiled, configuration);
  const fs::path package = folder / (name + ".mlpackage");
  if (existsQuietly(package)) return openPackage(package, configuration);
  return nullptr;
}

ModelLoader::ModelPtr ModelLoader::openCompiledOrPackage(const fs::path& folder, const std::string& name,
                                                         const coreml::MLModelConfiguration& configuration,
                                                         const FileErrors& errors) {
  ModelPtr model;
  try {
    model = openCompiledOrPackage(folder, name, configuration);
  } catch (const std::exception& e) {
    if (!errors.unloadable || passesUnchanged()) throw;
    std::rethrow_exception(errors.unloadable(name, e));
  }
  if (!model) std::rethrow_exception(errors.missing(name));
  return model;
}

ModelLoader::ModelPtr ModelLoader::openCompiledOrInstalledPackage(const fs::path& folder, const std::string& name,
                                                                  const coreml::MLModelConfiguration& configuration,
                                                                  const AppLogger* logger) {
  const fs::path compiled = folder / (name + ".mlmodelc");
  if (existsQuietly(compiled)) return open(compiled, configuration);
  const fs::path package = folder / (name + ".mlpackage");
  if (!existsQuietly(package)) return nullptr;

  if (logger) logger->info("Compiling " + package.filename().string() + " to .mlmodelc (first run only)...");
  const fs::path temporary = coreml::MLModel::compileModel(package);
  // Copied under a name of its own and renamed into place, so no opener sees half a folder.
  const fs::path staging = folder / (compiled.filename().string() + "." + randomUuidText());
  // Both go once the model is open (or the open failed).
  struct CleanUp {
    const fs::path& copy;
    const fs::path& output;
    ~CleanUp() {
      std::error_code ignored;
      fs::remove_all(copy, ignored);
      fs::remove_all(output, ignored);
    }
  } cleanUp{staging, temporary};
  try {
    fs::copy(temporary, staging, fs::copy_options::recursive);
    std::error_code moveError;
    fs::rename(staging, compiled, moveError);
    // Another opener may have put its copy in place first.
    if (moveError && !existsQuietly(compiled)) {
      throw fs::filesystem_error("cannot install compiled model", staging, compiled, moveError);
    }
  } catch (const std::exception& error) {
    if (!logger) throw;
    logger->warning("Could not cache compiled model next to .mlpackage (" + platform::describe(error) +
                    "); using temp path.");
    return open(temporary, configuration);
  }
  return open(compiled, configuration);
}

ModelLoader::LoadedModels ModelLoader::loadModels(Repo repo, const std::vector<std::string>& modelNames,
                                                  const fs::path& directory, coreml::MLComputeUnits computeUnits,
                                                  const std::optional<std::string>& variant,
                                                  const DownloadConfig& config, ProgressHandler progressHandler,
                                                  const platform::CancellationToken& cancel) {
  SystemInfo::logOnce(downloadLogger());
  // A models folder that cannot be made is no fault of any model: thrown as it is, never taken
  // for a damaged cache.
  fs::create_directories(directory);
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

ModelLoader::ModelPtr ModelLoader::loadOne(Repo repo, const std::string& name, const fs::path& directory,
                                           coreml::MLComputeUnits computeUnits,
                                           const std::optional<std::string>& variant, ProgressHandler progressHandler,
                                           const platform::CancellationToken& cancel) {
  const LoadedModels models = loadModels(repo, {name}, directory, computeUnits, variant,
                                         DownloadConfig::defaultConfig(), std::move(progressHandler), cancel);
  const auto found = models.find(name);
  return found == models.end() ? nullptr : found->second;
}

fs::path ModelLoader::rootOf(const fs::path& folder) {
  // "a/b/" ends in an empty component; the folder meant is b.
  if (!folder.has_filename() && folder.has_parent_path()) return folder.parent_path().parent_path();
  return folder.parent_path();
}

// MARK: recovery

void ModelLoader::runWithRecovery(const RecoveryRequest& request, const std::function<void()>& load,
                                  const platform::CancellationToken& cancel) {
  SystemInfo::logOnce(downloadLogger());
  ensureCacheComplete(request, cancel);
  try {
    load();
    return;
  } catch (...) {
    if (!shouldPurgeAfterFailure(std::current_exception())) throw;
  }
  purgeRepositoryFolder(request.repo, request.directory);
  ensureCacheComplete(request, cancel);
  try {
    load();
  } catch (...) {
    afterSecondFailure(request.repo, request.directory, request.requiredFiles, std::current_exception());
    throw;
  }
}

ModelLoader::LoadedModels ModelLoader::loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
                                                      const fs::path& directory, coreml::MLComputeUnits computeUnits,
                                                      const std::optional<std::string>& variant,
                                                      const DownloadConfig& config,
                                                      const ProgressHandler& progressHandler,
                                                      const platform::CancellationToken& cancel) {
  fs::create_directories(directory);
  fs::path folder = repositoryFolder(repo, directory);
  std::string revision = effectiveRevision(repo);
  std::set<std::string> standard = ModelNames::getRequiredModelNames(repo, variant);
  const std::set<std::string> extra = beyondStandard(standard, modelNames);
  std::set<std::string> wanted = standard;
  wanted.insert(extra.begin(), extra.end());

  bool current = ModelCache::isCurrent(folder, revision);
  std::vector<std::string> missing = current ? ModelCache::missingModels(folder, wanted)
                                             : std::vector<std::string>(wanted.begin(), wanted.end());
  if (missing.empty()) {
    downloadLogger().info("Found " + repo.folderName() + " locally, no download needed");
    reportProgress(progressHandler, 0.5, DownloadPhase::downloading(0, 0));
  } else if (HFClient::offlineMode()) {
    downloadLogger().error("Offline mode: required models missing at " + folder.string() + ": " + quotedList(missing));
    throw DownloadError::modelMissing(repo.folderName(), missing);
  } else {
    downloadLogger().info("Models not found in cache at " + folder.string());
    ModelHub::download(repo, directory, variant, extra, config, progressHandler, nullptr, cancel);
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
    reportProgress(progressHandler, 0.5 + (0.5 * static_cast<double>(i)) / static_cast<double>(n),
                   DownloadPhase::compiling(name));
    auto start = std::chrono::steady_clock::now();
    auto model = open(bundle, configuration);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    models[name] = std::move(model);
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.2f", ms);
    downloadLogger().info("Compiled model " + name + " in " + elapsed + " ms :: " + SystemInfo::summary());
  }
  reportProgress(progressHandler, 1.0, DownloadPhase::compiling(""));
  return models;
}

void ModelLoader::ensureCacheComplete(const RecoveryRequest& request, const platform::CancellationToken& cancel) {
  const Repo repo = request.repo;
  const fs::path& directory = request.directory;
  const std::set<std::string>& requiredFiles = request.requiredFiles;
  fs::path folder = repositoryFolder(repo, directory);
  std::string revision = effectiveRevision(repo);
  const std::set<std::string> extra =
      beyondStandard(ModelNames::getRequiredModelNames(repo, request.variant), requiredFiles);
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
  ModelHub::download(repo, directory, request.variant, extra, request.config, request.progressHandler, nullptr, cancel);
}

bool ModelLoader::shouldPurgeAfterFailure(const std::exception_ptr& error) {
  std::string description = platform::describe(error);
  if (HFClient::offlineMode()) {
    downloadLogger().warning("Offline mode: load failed and re-download blocked. " + description);
    return false;
  }
  if (RetryPolicy::isCancellation(error)) {
    downloadLogger().info("Load cancelled; preserving model cache. " + description);
    return false;
  }
  // Memory or another resource running out, or a call cut short by a signal, says nothing about
  // the files: deleting them would cost the user the models and, offline, every later load.
  if (platform::isProcessFailure(error)) {
    downloadLogger().warning("Load failed for want of memory or another resource of the process; preserving "
                             "model cache. " + description);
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

void ModelLoader::purgeRepositoryFolder(Repo repo, const fs::path& directory) {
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

void ModelLoader::afterSecondFailure(Repo repo, const fs::path& directory,
                                     const std::set<std::string>& requiredFiles, const std::exception_ptr& error) {
  if (RetryPolicy::isCancellation(error)) return;
  logLoadFailureSizeDiagnosis(repo, directory, requiredFiles);
}

void ModelLoader::logLoadFailureSizeDiagnosis(Repo repo, const fs::path& directory,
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

}  // namespace sonveil
