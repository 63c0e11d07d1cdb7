#include "sonveil/diarization/e2e/offline_sortformer_models.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

using Clock = std::chrono::steady_clock;

const AppLogger& offlineSortformerLogger() {
  static const AppLogger instance("OfflineSortformerModels");
  return instance;
}

}  // namespace

const OfflineSortformerConfig& OfflineSortformerConfig::offlineV2_1() {
  static const OfflineSortformerConfig config(ModelNames::Sortformer::ModelPrecision::fp16, 100);
  return config;
}

OfflineSortformerModels::OfflineSortformerModels(const OfflineSortformerConfig& config,
                                                 std::shared_ptr<coreml::MLModel> main, double compilationDuration)
    : mainModel_(std::move(main)),
      compilationDuration_(compilationDuration),
      config_(config),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
  melArray_ = memoryOptimizer_->createAlignedArray({1, config.melFeatures, config.windowMelFrames()},
                                                   coreml::DataType::Float32);
  melLengthArray_ = memoryOptimizer_->createAlignedArray({1}, coreml::DataType::Int32);
}

OfflineSortformerModels OfflineSortformerModels::load(const OfflineSortformerConfig& config,
                                                      const std::filesystem::path& modelPath,
                                                      coreml::MLComputeUnits computeUnits) {
  const auto start = Clock::now();
  const auto configuration = ModelLoader::configuration(computeUnits);
  std::shared_ptr<coreml::MLModel> model;
  if (modelPath.extension() == ".mlmodelc") {
    model = ModelLoader::open(modelPath, configuration);
  } else {
    // A loaded model no longer needs its folder: the compiled copy goes, also after a failure.
    model = ModelLoader::openPackage(modelPath, configuration);
  }
  const double duration = secondsSince(start);
  offlineSortformerLogger().info("Loaded offline Sortformer model in " + decimalText(duration, 2) + "s " +
                                 "(computeUnits=" + std::to_string(static_cast<int>(configuration.computeUnits)) + ")");
  return OfflineSortformerModels(config, std::move(model), duration);
}

OfflineSortformerModels OfflineSortformerModels::loadFromHuggingFace(
    const OfflineSortformerConfig& config, const std::optional<std::filesystem::path>& cacheDirectory,
    coreml::MLComputeUnits computeUnits, ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  const auto start = Clock::now();
  const std::filesystem::path directory = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
  const std::string bundle = ModelNames::Sortformer::offlineBundle(config.precision);
  offlineSortformerLogger().info("Downloading offline Sortformer model: " + bundle + "...");
  auto model = ModelLoader::loadOne(Repo::sortformer, bundle, directory, computeUnits, bundle,
                                    std::move(progressHandler), cancel);
  if (!model) throw SortformerError::modelLoadFailed("Failed to load offline Sortformer model from HuggingFace");
  const double duration = secondsSince(start);
  offlineSortformerLogger().info("Offline Sortformer model loaded from HuggingFace in " + decimalText(duration, 2) +
                                 "s");
  return OfflineSortformerModels(config, std::move(model), duration);
}

std::vector<float> OfflineSortformerModels::runOffline(std::span<const float> melTimeMajor,
                                                       std::int64_t validMelFrames) const {
  const std::int64_t t = config_.windowMelFrames();
  const std::int64_t f = config_.melFeatures;
  if (validMelFrames < 0) {
    throw SortformerError::inferenceFailed("validMelFrames " + std::to_string(validMelFrames) + " is negative");
  }
  const std::int64_t n = std::min(t, validMelFrames);
  if (static_cast<std::int64_t>(melTimeMajor.size()) < n * f) {
    throw SortformerError::inferenceFailed("mel input holds " + std::to_string(melTimeMajor.size()) +
                                           " values, " + std::to_string(n * f) + " needed for " +
                                           std::to_string(n) + " frames");
  }
  float* mel = melArray_->data<float>();
  const std::int64_t bandStride = melArray_->strides()[1];
  const std::int64_t frameStride = melArray_->strides()[2];
  for (std::int64_t band = 0; band < f; ++band) {
    float* row = mel + band * bandStride;
    for (std::int64_t frame = 0; frame < n; ++frame) row[frame * frameStride] = melTimeMajor[frame * f + band];
    // No values of an earlier window may remain.
    for (std::int64_t frame = n; frame < t; ++frame) row[frame * frameStride] = 0.0f;
  }
  melLengthArray_->data<std::int32_t>()[0] = static_cast<std::int32_t>(n);
  const coreml::MLDictionaryFeatureProvider input(
      std::map<std::string, coreml::MLFeatureValue>{{"mel", melArray_}, {"mel_length", melLengthArray_}});
  const auto result = mainModel_->prediction(input);
  const coreml::MLMultiArrayPtr preds = result->multiArray("speaker_preds");
  if (!preds || preds->dataType() != coreml::DataType::Float32) {
    throw SortformerError::inferenceFailed("Missing speaker_preds");
  }
  return preds->toFloatVector();
}

}  // namespace sonveil
