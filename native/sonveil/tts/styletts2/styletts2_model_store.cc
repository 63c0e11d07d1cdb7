#include "sonveil/tts/styletts2/styletts2_model_store.h"

#include <chrono>

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace Names = ModelNames::StyleTTS2;
using coreml::MLComputeUnits;

namespace {

// Loading order and file of each default stage.
const std::string kStageFiles[] = {
    std::string(Names::textEncoderFile),       std::string(Names::bertFile),
    std::string(Names::refEncoderFile),        std::string(Names::fusedDiffusionSamplerFile),
    std::string(Names::durationPredictorFile), std::string(Names::fusedF0nHarSourceFile),
    std::string(Names::decoderPreFile),        std::string(Names::decoderUpsampleFile),
};

std::string bucketFile(bool isBert, int bucket) {
  return std::string(isBert ? "bert_fp16_t" : "fused_diffusion_sampler_fp16_t") + std::to_string(bucket) +
         ".mlmodelc";
}

}  // namespace

StyleTTS2ModelStore::StyleTTS2ModelStore(std::optional<fs::path> directory, MLComputeUnits computeUnits)
    : directory_(std::move(directory)), computeUnits_(computeUnits) {}

MLComputeUnits StyleTTS2ModelStore::unitsFor(const std::string& fileName, MLComputeUnits preference) {
  if (preference == MLComputeUnits::cpuOnly) return MLComputeUnits::cpuOnly;
  if (fileName == Names::bertFile || fileName == Names::fusedDiffusionSamplerFile) return MLComputeUnits::all;
  if (fileName == Names::refEncoderFile) return MLComputeUnits::cpuAndGPU;
  if (fileName == Names::decoderPreFile) return MLComputeUnits::cpuAndNeuralEngine;
  if (fileName.starts_with("bert_fp16_t") || fileName.starts_with("fused_diffusion_sampler_fp16_t")) {
    return MLComputeUnits::all;
  }
  return MLComputeUnits::cpuOnly;
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::loadModel(const fs::path& folder, const std::string& fileName) const {
  return ModelLoader::openFile(folder, fileName, ModelLoader::configuration(unitsFor(fileName, computeUnits_)),
                               ModelLoader::FileErrors::of<StyleTTS2Error>(), &logger_);
}

void StyleTTS2ModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (models_[textEncoderStage]) return;
  }
  const fs::path folder = StyleTTS2ResourceDownloader::ensureDefaultModels(directory_, nullptr, cancel);
  std::lock_guard lock(mutex_);
  if (models_[textEncoderStage]) return;
  repoDirectory_ = folder;
  logger_.info("Loading StyleTTS2 CoreML models from " + folder.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();
  for (int stage = 0; stage < stageCount; ++stage) {
    cancel.checkCancelled();
    models_[stage] = loadModel(folder, kStageFiles[stage]);
  }
  logger_.info("StyleTTS2 default models loaded in " + decimalText(secondsSince(start), 2) + "s");
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::defaultModel(Stage stage) const {
  std::lock_guard lock(mutex_);
  if (!models_[stage]) throw StyleTTS2Error::notInitialized();
  return models_[stage];
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::textEncoder() const { return defaultModel(textEncoderStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::bert() const { return defaultModel(bertStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::refEncoder() const { return defaultModel(refEncoderStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::fusedDiffusionSampler() const { return defaultModel(samplerStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::durationPredictor() const { return defaultModel(durationStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::fusedF0nHarSource() const { return defaultModel(f0Stage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::decoderPre() const { return defaultModel(decoderPreStage); }
StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::decoderUpsample() const {
  return defaultModel(decoderUpsampleStage);
}

int StyleTTS2ModelStore::resolveBucket(int tokenCount) {
  for (int size : StyleTTS2Constants::bucketTokenSizes()) {
    if (size >= tokenCount) return size;
  }
  throw StyleTTS2Error::noBucketAvailable(tokenCount);
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::bert(int tokenCount, const platform::CancellationToken& cancel) {
  return bucketModel(true, tokenCount, cancel);
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::sampler(int tokenCount, const platform::CancellationToken& cancel) {
  return bucketModel(false, tokenCount, cancel);
}

StyleTTS2ModelStore::ModelPtr StyleTTS2ModelStore::bucketModel(bool isBert, int tokenCount,
                                                               const platform::CancellationToken& cancel) {
  if (tokenCount <= StyleTTS2Constants::defaultBertTokens) return defaultModel(isBert ? bertStage : samplerStage);
  const int bucket = resolveBucket(tokenCount);
  fs::path folder;
  {
    std::lock_guard lock(mutex_);
    auto& cache = isBert ? bucketBertModels_ : bucketSamplerModels_;
    if (auto it = cache.find(bucket); it != cache.end()) return it->second;
    if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
    folder = *repoDirectory_;
  }
  StyleTTS2ResourceDownloader::ensureBucket(bucket, folder, cancel);
  ModelPtr model = loadModel(folder, bucketFile(isBert, bucket));
  std::lock_guard lock(mutex_);
  (isBert ? bucketBertModels_ : bucketSamplerModels_)[bucket] = model;
  return model;
}

fs::path StyleTTS2ModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
  return *repoDirectory_;
}

void StyleTTS2ModelStore::unload() {
  std::lock_guard lock(mutex_);
  for (auto& model : models_) model.reset();
  bucketBertModels_.clear();
  bucketSamplerModels_.clear();
}

}  // namespace sonveil
