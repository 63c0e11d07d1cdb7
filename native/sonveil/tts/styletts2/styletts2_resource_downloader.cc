#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"

#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil {
namespace fs = std::filesystem;
using Path = StyleTTS2ResourceDownloader::Path;

namespace {

const AppLogger& logger() {
  static const AppLogger log("StyleTTS2ResourceDownloader");
  return log;
}

// Runs a hub transfer; any failure but cancellation becomes downloadFailed(prefix + text).
template <typename Transfer>
void wrapped(const std::string& prefix, Transfer&& transfer) {
  try {
    transfer();
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    throw StyleTTS2Error::downloadFailed(prefix + platform::describe(e));
  }
}

}  // namespace

Path StyleTTS2ResourceDownloader::defaultCacheRoot() { return ModelLoader::synthesisModelsRoot(std::nullopt); }

Path StyleTTS2ResourceDownloader::ensureDefaultModels(const std::optional<Path>& directory,
                                                     ProgressHandler progressHandler,
                                                     const platform::CancellationToken& cancel) {
  return ModelLoader::ensureFolder(
      {.repo = Repo::styletts2,
       .root = directory ? *directory : defaultCacheRoot(),
       .requiredFiles = ModelNames::StyleTTS2::requiredModels(),
       .foundMessage = "StyleTTS2 default models found in cache at ",
       .downloadMessage = "Downloading StyleTTS2 LibriTTS models (iteration_3) from HuggingFace\u2026",
       .downloadFailure = ModelLoader::downloadFailed<StyleTTS2Error>()},
      logger(), progressHandler, cancel);
}

void StyleTTS2ResourceDownloader::ensureBucket(int t, const Path& folder, const platform::CancellationToken& cancel) {
  const auto names = ModelNames::StyleTTS2::bucketModels(t);
  if (names.empty()) throw StyleTTS2Error::noBucketAvailable(t);
  const auto missing = ModelCache::incompleteFiles(folder, names);
  if (missing.empty()) return;
  const std::string size = std::to_string(t);
  logger().info("Fetching StyleTTS2 bucket T=" + size + " (" + std::to_string(missing.size()) + " bundles)");
  // The folder is <destination>/<repository folder>; the hub places files under that name.
  Path destination = folder;
  const std::string folderName = Repo(Repo::styletts2).folderName();
  for (const auto& part : Path(folderName)) {
    (void)part;
    destination = destination.parent_path();
  }
  ModelLoader::downloadFolder(
      {.repo = Repo::styletts2,
       .root = destination,
       .variant = "t" + size,
       .downloadFailure = ModelLoader::downloadFailed<StyleTTS2Error>("bucket T=" + size + " \u2014 ")},
      nullptr, cancel);
}

void StyleTTS2ResourceDownloader::ensureG2PAssets(const std::optional<Path>& directory,
                                                 ProgressHandler progressHandler,
                                                 const platform::CancellationToken& cancel) {
  ModelLoader::ensureFolder(
      {.repo = Repo::kokoro,
       .root = directory ? *directory : defaultCacheRoot(),
       .variant = std::string("g2p-only"),
       .requiredFiles = ModelNames::G2P::requiredModels(),
       .downloadMessage = "Downloading kokoro G2P CoreML assets (g2p-only variant) from HuggingFace\u2026",
       .downloadFailure = ModelLoader::downloadFailed<StyleTTS2Error>("kokoro G2P assets: ")},
      logger(), progressHandler, cancel);
}

Path StyleTTS2ResourceDownloader::ensureLexiconCache(const platform::CancellationToken& cancel) {
  const Repo repo = Repo::kokoro;
  const Path folder = defaultCacheRoot() / repo.folderName();
  fs::create_directories(folder);
  const std::string fileName = "us_lexicon_cache.json";
  const Path file = folder / fileName;
  if (fs::exists(file)) return folder;
  wrapped(fileName + ": ", [&] {
    AssetDownloader::Descriptor descriptor{fileName, ModelRegistry::resolveModel(repo.remotePath(), fileName, "main"),
                                           file, true, AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)};
    AssetDownloader::ensure(descriptor, HFClient::session(), logger(), cancel);
  });
  return folder;
}

}  // namespace sonveil
