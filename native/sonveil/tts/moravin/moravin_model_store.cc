#include "sonveil/tts/moravin/moravin_model_store.h"

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"
#include "sonveil/tts/moravin/moravin_error.h"
#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace Names = ModelNames::Moravin;

namespace {

const AppLogger& downloaderLogger() {
  static const AppLogger log("MoravinResourceDownloader");
  return log;
}

}  // namespace

fs::path MoravinResourceDownloader::ensureModels(MoravinVariant variant, const std::optional<fs::path>& directory,
                                                 ProgressHandler progressHandler,
                                                 const platform::CancellationToken& cancel) {
  const std::string raw = MoravinVariants::rawValue(variant);
  return ModelLoader::ensureFolder(
      {.repo = variant == MoravinVariant::micro ? Repo::moravinMicro : Repo::moravinNano,
       .root = directory ? *directory : StyleTTS2ResourceDownloader::defaultCacheRoot(),
       .requiredFiles = Names::requiredModels(),
       .foundMessage = "Moravin " + raw + " models found in cache at ",
       .downloadMessage = "Downloading Moravin " + raw + " CoreML models from HuggingFace\u2026",
       .downloadFailure = ModelLoader::downloadFailed<MoravinError>("", &platform::fullFormOf)},
      downloaderLogger(), progressHandler, cancel);
}

MoravinModelStore::MoravinModelStore(MoravinVariant variant, std::optional<fs::path> directory,
                                     coreml::MLComputeUnits computeUnits)
    : variant_(variant), directory_(std::move(directory)), computeUnits_(computeUnits) {}

MoravinModelStore::ModelPtr MoravinModelStore::loadModel(const fs::path& repoDir, const std::string& fileName) const {
  return ModelLoader::openFile(repoDir, fileName, ModelLoader::configuration(computeUnits_),
                               ModelLoader::FileErrors::of<MoravinError>(&platform::fullFormOf));
}

void MoravinModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  if (encoderModel_) return;
  const fs::path repoDir = MoravinResourceDownloader::ensureModels(variant_, directory_, nullptr, cancel);
  repoDirectory_ = repoDir;
  encoderModel_ = loadModel(repoDir, std::string(Names::encoderFile));
  logger_.info("Moravin " + MoravinVariants::rawValue(variant_) + " encoder loaded from " + repoDir.string());
}

MoravinModelStore::ModelPtr MoravinModelStore::encoder() const {
  std::lock_guard lock(mutex_);
  if (!encoderModel_) throw MoravinError::notInitialized();
  return encoderModel_;
}

std::pair<MoravinModelStore::ModelPtr, int> MoravinModelStore::synthesizer(int frames) {
  int bucket = 0;
  for (int b : MoravinConstants::frameBuckets()) {
    if (b >= frames) {
      bucket = b;
      break;
    }
  }
  if (bucket == 0) throw MoravinError::durationOverflow(frames, MoravinConstants::maxFrames);
  std::lock_guard lock(mutex_);
  if (auto it = bucketModels_.find(bucket); it != bucketModels_.end()) return {it->second, bucket};
  if (!repoDirectory_) throw MoravinError::notInitialized();
  ModelPtr model = loadModel(*repoDirectory_, Names::synthesizerFile(bucket));
  bucketModels_[bucket] = model;
  logger_.info("Moravin " + MoravinVariants::rawValue(variant_) + " synthesizer bucket f" + std::to_string(bucket) +
               " loaded");
  return {model, bucket};
}

void MoravinModelStore::unload() {
  std::lock_guard lock(mutex_);
  encoderModel_.reset();
  bucketModels_.clear();
}

}  // namespace sonveil
