#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/common/synthesis_multi_array.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil {

// Conversions between flat lists and the stages' model arrays, with this engine's error.
using StyleTTS2MultiArray = SynthesisMultiArray<StyleTTS2Error>;

// Owns the eight StyleTTS2 stage models and the token-bucket variants of bert and the diffusion
// sampler, which are fetched and loaded on first demand and kept. Operations take turns; a
// bucket fetch runs without holding the store, so two first requests may both fetch.
class StyleTTS2ModelStore {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  StyleTTS2ModelStore(std::optional<std::filesystem::path> directory, coreml::MLComputeUnits computeUnits);

  // Downloads the default models when needed and loads them unless loaded. Models loaded before
  // a failure stay loaded.
  void loadIfNeeded(const platform::CancellationToken& cancel = {});

  // The loaded default models; notInitialized when absent.
  ModelPtr textEncoder() const;
  ModelPtr bert() const;
  ModelPtr refEncoder() const;
  ModelPtr fusedDiffusionSampler() const;
  ModelPtr durationPredictor() const;
  ModelPtr fusedF0nHarSource() const;
  ModelPtr decoderPre() const;
  ModelPtr decoderUpsample() const;

  // The default model for up to 57 tokens, else the bucket model (fetched and loaded once).
  ModelPtr bert(int tokenCount, const platform::CancellationToken& cancel = {});
  ModelPtr sampler(int tokenCount, const platform::CancellationToken& cancel = {});
  // The smallest bucket holding tokenCount tokens; noBucketAvailable above 256.
  static int resolveBucket(int tokenCount);

  std::filesystem::path repoDir() const;
  // Drops every model; the folder is kept so buckets can load again.
  void unload();

  // The compute units each default stage and each bucket model is loaded with.
  static coreml::MLComputeUnits unitsFor(const std::string& fileName, coreml::MLComputeUnits preference);

 private:
  enum Stage { textEncoderStage, bertStage, refEncoderStage, samplerStage, durationStage, f0Stage, decoderPreStage,
               decoderUpsampleStage, stageCount };

  ModelPtr defaultModel(Stage stage) const;
  ModelPtr bucketModel(bool isBert, int tokenCount, const platform::CancellationToken& cancel);
  ModelPtr loadModel(const std::filesystem::path& folder, const std::string& fileName) const;

  AppLogger logger_{"StyleTTS2ModelStore"};
  mutable std::mutex mutex_;
  ModelPtr models_[stageCount];
  std::map<int, ModelPtr> bucketBertModels_;
  std::map<int, ModelPtr> bucketSamplerModels_;
  std::optional<std::filesystem::path> repoDirectory_;
  const std::optional<std::filesystem::path> directory_;
  const coreml::MLComputeUnits computeUnits_;
};

}  // namespace sonveil
