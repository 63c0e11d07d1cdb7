#include "sonveil/hub/model_loader.h"

#include <system_error>

#include "sonveil/hub/download_config.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/tts_types.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

bool allPresent(const fs::path& folder, const std::set<std::string>& names) {
  std::error_code ec;
  for (const auto& name : names) {
    if (!fs::exists(folder / name, ec)) return false;
  }
  return true;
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
  // Unless the store says otherwise, a half-downloaded bundle counts as missing: it would fail
  // every later load.
  if (request.presenceIsEnough ? allPresent(folder, request.requiredFiles)
                               : ModelCache::incompleteFiles(folder, request.requiredFiles).empty()) {
    if (!request.foundMessage.empty()) logger.info(request.foundMessage + folder.string());
    return folder;
  }
  logger.info(request.downloadMessage);
  try {
    ModelHub::download(request.repo, request.root, request.variant, {}, DownloadConfig::defaultConfig(),
                       progressHandler, nullptr, cancel);
  } catch (const std::exception& e) {
    if (!request.downloadFailure || RetryPolicy::isCancellation(std::current_exception())) throw;
    std::rethrow_exception(request.downloadFailure(e));
  }
  if (request.afterDownload) request.afterDownload(folder);
  return folder;
}

ModelLoader::ModelPtr ModelLoader::openFile(const fs::path& folder, const std::string& fileName,
                                            const coreml::MLModelConfiguration& configuration,
                                            const FileErrors& errors, const AppLogger* logger) {
  const fs::path path = folder / fileName;
  std::error_code ec;
  if (!fs::exists(path, ec)) std::rethrow_exception(errors.missing(fileName));
  ModelPtr model;
  try {
    model = coreml::MLModel::load(path, configuration);
  } catch (const std::exception& e) {
    if (!errors.unloadable) throw;
    std::rethrow_exception(errors.unloadable(fileName, e));
  }
  if (logger) logger->info("Loaded " + fileName);
  return model;
}

ModelLoader::ModelPtr ModelLoader::openCompiledOrPackage(const fs::path& folder, const std::string& name,
                                                         const coreml::MLModelConfiguration& configuration) {
  std::error_code ec;
  const fs::path compiled = folder / (name + ".mlmodelc");
  if (fs::exists(compiled, ec)) return coreml::MLModel::load(compiled, configuration);
  const fs::path package = folder / (name + ".mlpackage");
  if (fs::exists(package, ec)) return coreml::MLModel::loadPackage(package, configuration);
  return nullptr;
}

ModelLoader::ModelPtr ModelLoader::loadOne(Repo repo, const std::string& name, const fs::path& directory,
                                           coreml::MLComputeUnits computeUnits,
                                           const std::optional<std::string>& variant, ProgressHandler progressHandler,
                                           const platform::CancellationToken& cancel) {
  const ModelHub::LoadedModels models = ModelHub::loadModels(repo, {name}, directory, computeUnits, variant,
                                                             DownloadConfig::defaultConfig(),
                                                             std::move(progressHandler), cancel);
  const auto found = models.find(name);
  return found == models.end() ? nullptr : found->second;
}

fs::path ModelLoader::rootOf(const fs::path& folder) {
  // "a/b/" ends in an empty component; the folder meant is b.
  if (!folder.has_filename() && folder.has_parent_path()) return folder.parent_path().parent_path();
  return folder.parent_path();
}

}  // namespace sonveil
