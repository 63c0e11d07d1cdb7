#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/tts/common/synthesis_multi_array.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil {

// Conversions between flat lists and the models' arrays, with this engine's error.
using Supertonic3MultiArray = SynthesisMultiArray<Supertonic3Error>;

// The Supertonic-3 models of one model folder: downloads what is missing, loads the text
// encoder, duration predictor and vocoder (and the single vector estimator of the unbucketed
// variants), reads tts.json, and loads Neural Engine bucket models on first demand. Every
// operation is serialized on the store.
class Supertonic3ModelStore {
 public:
  struct VectorEstimatorChoice {
    std::shared_ptr<coreml::MLModel> model;
    int64_t paddedLength = 0;
  };

  // Loads nothing. `directory` is the cache root (none: the synthesis cache root + "Models").
  Supertonic3ModelStore(std::optional<std::filesystem::path> directory, coreml::MLComputeUnits computeUnits,
                        Supertonic3VectorEstimator vectorEstimator);
  Supertonic3ModelStore(const Supertonic3ModelStore&) = delete;
  Supertonic3ModelStore& operator=(const Supertonic3ModelStore&) = delete;

  // Nothing when the text encoder is loaded already. Throws Supertonic3Error (downloadFailed,
  // modelFileNotFound, corruptedModel); models loaded before a failure stay loaded.
  void loadIfNeeded(const platform::CancellationToken& cancel = platform::CancellationToken());

  // Throw Supertonic3Error::notInitialized when not loaded.
  std::shared_ptr<coreml::MLModel> textEncoder() const;
  std::shared_ptr<coreml::MLModel> durationPredictor() const;
  std::shared_ptr<coreml::MLModel> vocoder() const;

  // The model to run for a latent of `latentLength` frames and the length to pad it to. For the
  // bucketed variant: the first bucket that holds it, loaded once; inferenceFailed when none does.
  VectorEstimatorChoice vectorEstimator(int64_t latentLength);

  // The model folder; notInitialized before a successful download step.
  std::filesystem::path repoDir() const;
  std::filesystem::path unicodeIndexerURL() const;
  std::optional<std::filesystem::path> repoDirectory() const;

  // Drops every model; the folder and the configuration stay.
  void unload();

  Supertonic3Config config() const;
  coreml::MLComputeUnits computeUnits() const { return computeUnits_; }
  const Supertonic3VectorEstimator& vectorEstimatorOption() const { return veOption_; }

  // The compute units the variant's vector estimator runs with.
  static coreml::MLComputeUnits vectorEstimatorUnits(const Supertonic3VectorEstimator& variant,
                                                     coreml::MLComputeUnits requested);

 private:
  std::shared_ptr<coreml::MLModel> loadModel(const std::filesystem::path& repoDir, const std::string& fileName,
                                             const coreml::MLModelConfiguration& configuration) const;
  std::shared_ptr<coreml::MLModel> loaded(const std::shared_ptr<coreml::MLModel>& model) const;

  const std::optional<std::filesystem::path> directory_;
  const coreml::MLComputeUnits computeUnits_;
  const Supertonic3VectorEstimator veOption_;

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> repoDirectory_;
  std::shared_ptr<coreml::MLModel> textEncoder_;
  std::shared_ptr<coreml::MLModel> durationPredictor_;
  std::shared_ptr<coreml::MLModel> vocoder_;
  std::shared_ptr<coreml::MLModel> vectorEstimator_;
  std::map<int64_t, std::shared_ptr<coreml::MLModel>> bucketModels_;
  Supertonic3Config config_ = Supertonic3Config::defaults();
};

}  // namespace sonveil
