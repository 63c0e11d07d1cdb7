#include "sonveil/tts/supertonic3/supertonic3_model_store.h"

#include <chrono>

#include "platform/base/error.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_resource_downloader.h"

namespace sonveil {
namespace {

namespace fs = std::filesystem;
namespace Names = ModelNames::Supertonic3;
using Kind = Supertonic3VectorEstimator::Kind;
using coreml::MLComputeUnits;

const AppLogger& storeLogger() {
  static const AppLogger instance("Supertonic3ModelStore");
  return instance;
}

}  // namespace

Supertonic3ModelStore::Supertonic3ModelStore(std::optional<fs::path> directory, MLComputeUnits computeUnits,
                                             Supertonic3VectorEstimator vectorEstimator)
    : directory_(std::move(directory)), computeUnits_(computeUnits), veOption_(vectorEstimator) {}

MLComputeUnits Supertonic3ModelStore::vectorEstimatorUnits(const Supertonic3VectorEstimator& variant,
                                                           MLComputeUnits requested) {
  switch (variant.kind()) {
    case Kind::dynamic: return requested == MLComputeUnits::cpuOnly ? requested : MLComputeUnits::cpuAndGPU;
    case Kind::aneBucketed:
      return requested == MLComputeUnits::cpuOnly ? requested : MLComputeUnits::cpuAndNeuralEngine;
    case Kind::fp16Dynamic: break;
  }
  return requested;
}

std::shared_ptr<coreml::MLModel> Supertonic3ModelStore::loadModel(const fs::path& repoDir, const std::string& fileName,
                                                                  const coreml::MLModelConfiguration& configuration) const {
  return ModelLoader::openFile(repoDir, fileName, configuration, ModelLoader::FileErrors::of<Supertonic3Error>(),
                               &storeLogger());
}

void Supertonic3ModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  if (textEncoder_) return;
  const fs::path folder = Supertonic3ResourceDownloader::ensureModels(directory_, veOption_.downloadVariant(), nullptr,
                                                                      cancel);
  repoDirectory_ = folder;

  const fs::path configFile = folder / std::string(Names::configFile);
  std::error_code ec;
  if (fs::exists(configFile, ec)) {
    try {
      config_ = Supertonic3Config::decode(readFileContents(configFile));
    } catch (const std::exception& e) {
      storeLogger().warning("Failed to decode tts.json (" + platform::describe(e) + "); using compile-time defaults");
    }
  }

  storeLogger().info("Loading Supertonic-3 CoreML models from " + folder.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();
  const auto shared = ModelLoader::configuration(computeUnits_);
  cancel.checkCancelled();
  textEncoder_ = loadModel(folder, std::string(Names::textEncoderFile), shared);
  cancel.checkCancelled();
  durationPredictor_ = loadModel(folder, std::string(Names::durationPredictorFile), shared);
  cancel.checkCancelled();
  vocoder_ = loadModel(folder, std::string(Names::vocoderFile), shared);
  if (veOption_.kind() != Kind::aneBucketed) {
    cancel.checkCancelled();
    const auto q = veOption_.quantization();
    const std::string file = q ? Names::vectorEstimatorFileFor(Supertonic3Quantizations::rawValue(*q), std::nullopt)
                               : std::string(Names::vectorEstimatorFile);
    vectorEstimator_ =
        loadModel(folder, file, ModelLoader::configuration(vectorEstimatorUnits(veOption_, computeUnits_)));
  }
  storeLogger().info("Supertonic-3 models loaded in " + decimalText(secondsSince(start), 2) + "s");
}

std::shared_ptr<coreml::MLModel> Supertonic3ModelStore::loaded(const std::shared_ptr<coreml::MLModel>& model) const {
  if (!model) throw Supertonic3Error::notInitialized();
  return model;
}

std::shared_ptr<coreml::MLModel> Supertonic3ModelStore::textEncoder() const {
  std::lock_guard lock(mutex_);
  return loaded(textEncoder_);
}

std::shared_ptr<coreml::MLModel> Supertonic3ModelStore::durationPredictor() const {
  std::lock_guard lock(mutex_);
  return loaded(durationPredictor_);
}

std::shared_ptr<coreml::MLModel> Supertonic3ModelStore::vocoder() const {
  std::lock_guard lock(mutex_);
  return loaded(vocoder_);
}

Supertonic3ModelStore::VectorEstimatorChoice Supertonic3ModelStore::vectorEstimator(int64_t latentLength) {
  std::lock_guard lock(mutex_);
  if (veOption_.kind() != Kind::aneBucketed) return {loaded(vectorEstimator_), latentLength};

  const auto& buckets = Names::aneBuckets;
  std::optional<int64_t> bucket;
  for (int b : buckets) {
    if (b >= latentLength) {
      bucket = b;
      break;
    }
  }
  if (!bucket) {
    throw Supertonic3Error::inferenceFailed(
        "vector_estimator", "latent length " + std::to_string(latentLength) + " exceeds largest ANE bucket " +
                                std::to_string(buckets.empty() ? 0 : buckets.back()) +
                                "; use a dynamic VectorEstimator");
  }
  if (auto found = bucketModels_.find(*bucket); found != bucketModels_.end()) return {found->second, *bucket};
  if (!repoDirectory_) throw Supertonic3Error::notInitialized();
  const std::string file = Names::vectorEstimatorFileFor(Supertonic3Quantizations::rawValue(*veOption_.quantization()),
                                                         static_cast<int>(*bucket));
  auto model =
      loadModel(*repoDirectory_, file, ModelLoader::configuration(vectorEstimatorUnits(veOption_, computeUnits_)));
  bucketModels_[*bucket] = model;
  return {model, *bucket};
}

std::optional<fs::path> Supertonic3ModelStore::repoDirectory() const {
  std::lock_guard lock(mutex_);
  return repoDirectory_;
}

fs::path Supertonic3ModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  if (!repoDirectory_) throw Supertonic3Error::notInitialized();
  return *repoDirectory_;
}

fs::path Supertonic3ModelStore::unicodeIndexerURL() const {
  return repoDir() / std::string(Names::unicodeIndexerFile);
}

void Supertonic3ModelStore::unload() {
  std::lock_guard lock(mutex_);
  textEncoder_.reset();
  durationPredictor_.reset();
  vectorEstimator_.reset();
  bucketModels_.clear();
  vocoder_.reset();
}

Supertonic3Config Supertonic3ModelStore::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

}  // namespace sonveil
