#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/base/error.h"
#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The loading steps the model stores share: where a row's folder lives, fetching it when it is
// not complete, and opening compiled models from it with the store's own errors. A store keeps
// its file names, its errors and messages and what it checks after loading.
class ModelLoader {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;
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
  };

  // `directory`, or <synthesis cache>/Models (created).
  static std::filesystem::path synthesisModelsRoot(const std::optional<std::filesystem::path>& directory);

  // A configuration with only the compute units chosen.
  static coreml::MLModelConfiguration configuration(coreml::MLComputeUnits units);

  // The row's folder, downloaded first when a required file is missing or incomplete.
  static std::filesystem::path ensureFolder(const FolderRequest& request, const AppLogger& logger,
                                            const ProgressHandler& progressHandler = nullptr,
                                            const platform::CancellationToken& cancel = platform::CancellationToken());

  // folder / fileName as a compiled model; a missing file or a failing load becomes the store's
  // error. With `logger`, logs "Loaded <fileName>" once it is open.
  static ModelPtr openFile(const std::filesystem::path& folder, const std::string& fileName,
                           const coreml::MLModelConfiguration& configuration, const FileErrors& errors,
                           const AppLogger* logger = nullptr);

  // <name>.mlmodelc in `folder`, else <name>.mlpackage compiled on the fly; null when neither is
  // there.
  static ModelPtr openCompiledOrPackage(const std::filesystem::path& folder, const std::string& name,
                                        const coreml::MLModelConfiguration& configuration);

  // One compiled model of a row through ModelHub::loadModels (download, load, one recovery);
  // null when the hub returned nothing under that name.
  static ModelPtr loadOne(Repo repo, const std::string& name, const std::filesystem::path& directory,
                          coreml::MLComputeUnits computeUnits, const std::optional<std::string>& variant,
                          ProgressHandler progressHandler = nullptr,
                          const platform::CancellationToken& cancel = platform::CancellationToken());

  // The models root a repository folder sits in: its parent, also when the folder is written with
  // a trailing separator.
  static std::filesystem::path rootOf(const std::filesystem::path& folder);
};

}  // namespace sonveil
