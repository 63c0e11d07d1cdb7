#include "sonveil/tts/luxtts/luxtts_model_store.h"

#include <chrono>

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_tokenizer.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace Names = ModelNames::LuxTts;
using coreml::MLComputeUnits;
using Path = LuxTtsResourceDownloader::Path;

namespace {

const AppLogger& downloaderLogger() {
  static const AppLogger log("LuxTtsResourceDownloader");
  return log;
}

}  // namespace

bool LuxTtsResourceDownloader::isPlainFolderName(std::string_view variant) {
  return !variant.empty() && variant != "." && variant != ".." && variant.find('/') == std::string_view::npos &&
         variant.find('\0') == std::string_view::npos;
}

Path LuxTtsResourceDownloader::defaultCacheRoot() { return ModelLoader::synthesisModelsRoot(std::nullopt); }

Path LuxTtsResourceDownloader::ensureModels(const std::optional<Path>& directory, const std::string& variant,
                                            ProgressHandler progressHandler,
                                            const platform::CancellationToken& cancel) {
  // The variant becomes a folder under the cache: "../x" would read and write outside it.
  if (!isPlainFolderName(variant)) throw LuxTtsError::modelFileNotFound(variant + "/TextEncoder.mlmodelc");
  return ModelLoader::ensureFolder(
      {.repo = Repo::luxtts,
       .root = directory ? *directory : defaultCacheRoot(),
       .variant = variant,
       .requiredFiles = Names::requiredFiles(variant),
       .foundMessage = "LuxTTS assets found in cache at ",
       .downloadMessage = "Downloading LuxTTS CoreML assets (" + variant + "/) from HuggingFace\u2026",
       .downloadFailure = ModelLoader::downloadFailed<LuxTtsError>()},
      downloaderLogger(), progressHandler, cancel);
}

LuxTtsModelStore::LuxTtsModelStore(std::optional<Path> directory, std::string variant,
                                   std::optional<MLComputeUnits> computeUnitsOverride)
    : directory_(std::move(directory)), computeUnitsOverride_(computeUnitsOverride), variant_(std::move(variant)) {}

MLComputeUnits LuxTtsModelStore::unitsFor(bool encoder) const {
  if (computeUnitsOverride_) return *computeUnitsOverride_;
  if (encoder && variant_ == Names::aneVariant) return MLComputeUnits::cpuAndNeuralEngine;
  return MLComputeUnits::cpuAndGPU;
}

LuxTtsModelStore::ModelPtr LuxTtsModelStore::load(const Path& repoDir, const std::string& fileName,
                                                  const coreml::MLModelConfiguration& config) const {
  return ModelLoader::openFile(repoDir, fileName, config, ModelLoader::FileErrors::of<LuxTtsError>(), &logger_);
}

void LuxTtsModelStore::loadIfNeeded(ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (textEncoderModel_) return;
  }
  const Path folder = LuxTtsResourceDownloader::ensureModels(directory_, variant_, std::move(progressHandler), cancel);
  std::lock_guard lock(mutex_);
  if (textEncoderModel_) return;
  repoDirectory_ = folder;
  logger_.info("Loading LuxTTS CoreML models (" + variant_ + "/) from " + folder.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();
  const auto config = ModelLoader::configuration(unitsFor(true));
  cancel.checkCancelled();
  textEncoderModel_ = load(folder, Names::textEncoderFile(variant_), config);
  cancel.checkCancelled();
  fmDecoderModel_ = load(folder, Names::fmDecoderFile(variant_), config);
  loadedTokenizer_ = std::make_shared<const LuxTtsTokenizer>(folder / std::string(Names::tokensFile));
  logger_.info("LuxTTS models loaded in " + decimalText(secondsSince(start), 2) + "s");
}

LuxTtsModelStore::ModelPtr LuxTtsModelStore::textEncoder() const {
  std::lock_guard lock(mutex_);
  if (!textEncoderModel_) throw LuxTtsError::notInitialized();
  return textEncoderModel_;
}

LuxTtsModelStore::ModelPtr LuxTtsModelStore::fmDecoder() const {
  std::lock_guard lock(mutex_);
  if (!fmDecoderModel_) throw LuxTtsError::notInitialized();
  return fmDecoderModel_;
}

std::shared_ptr<const LuxTtsTokenizer> LuxTtsModelStore::tokenizer() const {
  std::lock_guard lock(mutex_);
  if (!loadedTokenizer_) throw LuxTtsError::notInitialized();
  return loadedTokenizer_;
}

LuxTtsModelStore::ModelPtr LuxTtsModelStore::vocoder(int64_t bucket) {
  std::lock_guard lock(mutex_);
  if (auto it = vocoderModels_.find(bucket); it != vocoderModels_.end()) return it->second;
  if (!repoDirectory_) throw LuxTtsError::notInitialized();
  const auto config = ModelLoader::configuration(unitsFor(false));
  const std::string fileName(bucket == 282 ? Names::vocoder282File : Names::vocoder555File);
  ModelPtr model = load(*repoDirectory_, fileName, config);
  vocoderModels_[bucket] = model;
  return model;
}

void LuxTtsModelStore::unload() {
  std::lock_guard lock(mutex_);
  textEncoderModel_.reset();
  fmDecoderModel_.reset();
  vocoderModels_.clear();
  loadedTokenizer_.reset();
}

}  // namespace sonveil
