#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The one way a model store gets compiled models: where a row's folder lives, fetching it (or
// the part of a repository the store needs) when it is not complete, loading a row's models with
// the single purge-and-retry recovery, and opening compiled models (or packages) from disk with
// the store's own errors. A store keeps its file names, its errors and messages and what it
// checks after loading.
class ModelLoader {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;
  using LoadedModels = std::map<std::string, ModelPtr>;
  // The text a store puts in its error for a failure that caused it.
  using Render = std::string (*)(const std::exception&);

  // How a store reports a model file that is not there (`missing` must be set) or does not load
  // (without `unloadable` the load's own error goes through).
  struct FileErrors {
    std::function<std::exception_ptr(const std::string& fileName)> missing = nullptr;
    std::function<std::exception_ptr(const std::string& fileName, const std::exception& cause)> unloadable = nullptr;

    // From a store error type with modelFileNotFound(fileName) and corruptedModel(fileName, reason).
    template <typename Error>
    static FileErrors of(Render render = &platform::describe) {
      return {[](const std::string& fileName) { return std::make_exception_ptr(Error::modelFileNotFound(fileName)); },
              [render](const std::string& fileName, const std::exception& cause) {
                return std::make_exception_ptr(Error::corruptedModel(fileName, render(cause)));
              }};
    }
  };

  // Turns a failed download into the store's error.
  using DownloadFailure = std::function<std::exception_ptr(const std::exception& cause)>;

  // A store error type's downloadFailed(prefix + reason).
  template <typename Error>
  static DownloadFailure downloadFailed(std::string prefix = "", Render render = &platform::describe) {
    return [prefix = std::move(prefix), render](const std::exception& cause) {
      return std::make_exception_ptr(Error::downloadFailed(prefix + render(cause)));
    };
  }

  // One repository folder a store needs and what it says about it.
  struct FolderRequest {
    Repo repo;
    std::filesystem::path root = {};  // the folder is root / repo.folderName()
    std::optional<std::string> variant = std::nullopt;  // the row's variant for the download
    std::set<std::string> additionalNames = {};  // fetched beside the variant's files
    std::set<std::string> requiredFiles = {};  // complete means none of these is missing or half-written
    std::string foundMessage = "";  // logged with the folder's path appended; empty logs nothing
    std::string downloadMessage = "";  // logged before a download
    // Unset lets the hub's error through; a cancellation always passes unchanged.
    DownloadFailure downloadFailure = nullptr;
    // Runs after a download only, with the folder: side files the row's listing leaves out.
    std::function<void(const std::filesystem::path& folder)> afterDownload = nullptr;
    // Something at each required path is enough, however incomplete (how some stores judge their
    // cache).
    bool presenceIsEnough = false;
    // The folder is deleted first (a failure to delete is ignored), so everything is fetched again.
    bool refetch = false;
  };

  // Given a repository path, true leaves the entry (and everything under a folder) out.
  using SkipPredicate = std::function<bool(const std::string& path)>;

  // One folder of a repository that a store fetches by itself (a language pack, one bundle, one
  // file of a folder with `skip`); its files land under `destination` at their repository paths.
  struct SubfolderRequest {
    Repo repo;
    std::string subdirectory;  // inside the repository
    std::filesystem::path destination = {};
    // Relative to `destination`: complete means none of these is missing or half-written.
    std::set<std::string> requiredFiles = {};
    // Something at each required path is enough, however incomplete.
    bool presenceIsEnough = false;
    // The store's own judgement instead of `requiredFiles`.
    std::function<bool()> isComplete = nullptr;
    std::string downloadMessage = "";  // logged before a download; empty logs nothing
    SkipPredicate skip = nullptr;
    // Unset lets the hub's error through; a cancellation always passes unchanged.
    DownloadFailure downloadFailure = nullptr;
    // Set, a download that leaves a required file incomplete is logged with this warning, the
    // incomplete files are removed and the folder is fetched once more (however that ends).
    std::string refetchWarning = "";
  };

  // `directory`, or <synthesis cache>/Models (created).
  static std::filesystem::path synthesisModelsRoot(const std::optional<std::filesystem::path>& directory);

  // A configuration with only the compute units chosen.
  static coreml::MLModelConfiguration configuration(coreml::MLComputeUnits units);

  // The row's folder, downloaded first when a required file is missing or incomplete.
  static std::filesystem::path ensureFolder(const FolderRequest& request, const AppLogger& logger,
                                            const ProgressHandler& progressHandler = nullptr,
                                            const platform::CancellationToken& cancel = platform::CancellationToken());

  // The request's files fetched now, whatever the folder holds (a store replacing files it
  // judged wrong, or asking for named files only); `downloadFailure` and `afterDownload` apply.
  static void downloadFolder(const FolderRequest& request, const ProgressHandler& progressHandler = nullptr,
                             const platform::CancellationToken& cancel = platform::CancellationToken());

  // Fetches the request's folder unless it is complete; true when it was fetched.
  static bool ensureSubfolder(const SubfolderRequest& request, const AppLogger& logger,
                              const ProgressHandler& progressHandler = nullptr,
                              const platform::CancellationToken& cancel = platform::CancellationToken());

  // The request's folder fetched now, whatever the destination holds (no message, no refetch).
  static void downloadSubfolder(const SubfolderRequest& request, const ProgressHandler& progressHandler = nullptr,
                                const platform::CancellationToken& cancel = platform::CancellationToken());

  // The compiled model folder at `path`; the runtime's load error passes through unchanged.
  static ModelPtr open(const std::filesystem::path& path, const coreml::MLModelConfiguration& configuration = {});

  // A `.mlpackage` compiled for this load only (the compiled copy is removed, also after a
  // failure); the runtime's error passes through unchanged.
  static ModelPtr openPackage(const std::filesystem::path& package,
                              const coreml::MLModelConfiguration& configuration = {});

  // folder / fileName as a compiled model; a missing file or a failing load becomes the store's
  // error. With `logger`, logs "Loaded <fileName>" once it is open.
  static ModelPtr openFile(const std::filesystem::path& folder, const std::string& fileName,
                           const coreml::MLModelConfiguration& configuration, const FileErrors& errors,
                           const AppLogger* logger = nullptr);

  // <name>.mlmodelc in `folder`, else <name>.mlpackage compiled on the fly; null when neither is
  // there.
  static ModelPtr openCompiledOrPackage(const std::filesystem::path& folder, const std::string& name,
                                        const coreml::MLModelConfiguration& configuration);
  // The same, with the store's error (errors.missing(name)) when neither is there; without
  // `errors.unloadable` a failing load's own error goes through.
  static ModelPtr openCompiledOrPackage(const std::filesystem::path& folder, const std::string& name,
                                        const coreml::MLModelConfiguration& configuration, const FileErrors& errors);

  // <name>.mlmodelc in `folder`, else <name>.mlpackage compiled once and kept beside it as
  // <name>.mlmodelc for the next loads (of two openers at once, the copy in place first is
  // used); null when neither is there. File system and runtime errors pass through.
  // With `logger` the compile is announced, and a compiled copy that cannot be kept is only
  // warned about: this load then reads the compiler's own output.
  static ModelPtr openCompiledOrInstalledPackage(const std::filesystem::path& folder, const std::string& name,
                                                 const coreml::MLModelConfiguration& configuration,
                                                 const AppLogger* logger = nullptr);

  // Makes the row's required files (for `variant`, plus `modelNames`) present in `directory` /
  // folder name, downloading what is missing, then loads each named compiled model. A load that
  // fails for a reason a fresh copy could cure purges the folder and runs once more (download
  // included). Progress: download 0 to 0.5, compiling 0.5 to 1.
  static LoadedModels loadModels(Repo repo, const std::vector<std::string>& modelNames,
                                 const std::filesystem::path& directory,
                                 coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine,
                                 const std::optional<std::string>& variant = std::nullopt,
                                 const DownloadConfig& config = DownloadConfig::defaultConfig(),
                                 ProgressHandler progressHandler = nullptr,
                                 const platform::CancellationToken& cancel = platform::CancellationToken());

  // One compiled model of a row through loadModels; null when nothing was loaded under that name.
  static ModelPtr loadOne(Repo repo, const std::string& name, const std::filesystem::path& directory,
                          coreml::MLComputeUnits computeUnits, const std::optional<std::string>& variant,
                          ProgressHandler progressHandler = nullptr,
                          const platform::CancellationToken& cancel = platform::CancellationToken());

  // Makes `requiredFiles` complete in `directory` / folder name (downloading when needed), then
  // runs the store's own `load`; after a failure that a fresh copy could cure, purges the folder,
  // downloads again and runs `load` once more. A failure to complete the folder is not retried.
  template <typename Load>
  static auto loadWithRecovery(Repo repo, const std::filesystem::path& directory,
                               const std::set<std::string>& requiredFiles,
                               const std::optional<std::string>& variant, const DownloadConfig& config,
                               ProgressHandler progressHandler, Load&& load,
                               const platform::CancellationToken& cancel = platform::CancellationToken())
      -> decltype(load()) {
    using Result = decltype(load());
    const RecoveryRequest request{repo, directory, requiredFiles, variant, config, std::move(progressHandler)};
    if constexpr (std::is_void_v<Result>) {
      runWithRecovery(request, [&] { load(); }, cancel);
    } else {
      std::optional<Result> result;
      runWithRecovery(request, [&] { result.emplace(load()); }, cancel);
      return std::move(*result);
    }
  }

  // The models root a repository folder sits in: its parent, also when the folder is written with
  // a trailing separator.
  static std::filesystem::path rootOf(const std::filesystem::path& folder);

 private:
  struct RecoveryRequest {
    Repo repo;
    const std::filesystem::path& directory;
    const std::set<std::string>& requiredFiles;
    const std::optional<std::string>& variant;
    const DownloadConfig& config;
    ProgressHandler progressHandler;
  };

  // Whether the subfolder request's files are complete.
  static bool subfolderComplete(const SubfolderRequest& request);
  static void runWithRecovery(const RecoveryRequest& request, const std::function<void()>& load,
                              const platform::CancellationToken& cancel);
  static LoadedModels loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
                                     const std::filesystem::path& directory, coreml::MLComputeUnits computeUnits,
                                     const std::optional<std::string>& variant, const DownloadConfig& config,
                                     const ProgressHandler& progressHandler, const platform::CancellationToken& cancel);
  static void ensureCacheComplete(const RecoveryRequest& request, const platform::CancellationToken& cancel);
  // The recovery decision on a first load failure: true to purge and retry.
  static bool shouldPurgeAfterFailure(const std::exception_ptr& error);
  // Deletes the row's folder, but only when it is a repository folder inside `directory`.
  static void purgeRepositoryFolder(Repo repo, const std::filesystem::path& directory);
  static void afterSecondFailure(Repo repo, const std::filesystem::path& directory,
                                 const std::set<std::string>& requiredFiles, const std::exception_ptr& error);
  static void logLoadFailureSizeDiagnosis(Repo repo, const std::filesystem::path& directory,
                                          const std::set<std::string>& requiredFiles);
};

}  // namespace sonveil
