#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// The LS-EEND model's own configuration, stored in the compiled model as the JSON text of the
// metadata entry "config".
struct LSEENDMetadata {
  std::int64_t chunkSize = 0;  // output frames per call
  float frameDurationSeconds = 0.0f;
  std::int64_t maxSpeakers = 0;
  std::int64_t sampleRate = 0;
  std::int64_t maxNspks = 0;
  std::int64_t hopLength = 0;
  std::int64_t winLength = 0;
  std::int64_t nMels = 0;
  std::int64_t contextSize = 0;  // mel frames of context on each side of a chunk
  std::int64_t subsampling = 0;  // mel frames per output frame
  std::int64_t convDelay = 0;    // output frames by which the output lags the input
  std::int64_t nUnits = 0;
  std::int64_t nHeads = 0;
  std::int64_t encNLayers = 0;
  std::int64_t decNLayers = 0;
  std::int64_t convKernelSize = 0;

  std::int64_t melFrames() const { return (chunkSize - 1) * subsampling + 2 * contextSize + 1; }
  // The smallest power of two at least winLength (1 for 1, 0 for 0 or less).
  std::int64_t nFFT() const;
  std::int64_t headDim() const { return nHeads == 0 ? 0 : nUnits / nHeads; }

  // Every member is required; keys are matched after snake-case conversion ("chunk_size" and
  // "chunkSize" both name chunkSize); unknown members are ignored. Throws JSONDecodingError for
  // malformed text and a missing or ill-typed member.
  static LSEENDMetadata decode(const std::string& json);
  std::string encode() const;
  // Throws LSEENDError::initializationFailed for sizes that cannot build a model input.
  void validate() const;

  bool operator==(const LSEENDMetadata&) const = default;
};

enum class JSONDecodingErrorCase { dataCorrupted, keyNotFound, typeMismatch };

// The decoder's refusal of a JSON text: dataCorrupted, keyNotFound or typeMismatch.
class JSONDecodingError : public EngineErrorOf<JSONDecodingError, JSONDecodingErrorCase> {
 public:
  JSONDecodingError(Case c, const std::string& key, const std::string& detail);
};

// "chunk_size" -> "chunkSize"; keys without underscores are kept; leading and trailing
// underscores stay.
std::string convertFromSnakeCase(const std::string& key);

enum class LSEENDErrorCase { initializationFailed, inferenceFailed, invalidInputSize, notInitialized };

// LS-EEND failures. The cases carry their text only as payload: the description is the
// platform's generic one.
class LSEENDError : public EngineErrorOf<LSEENDError, LSEENDErrorCase> {
 public:
  static LSEENDError initializationFailed(const std::string& message);
  static LSEENDError inferenceFailed(const std::string& message);
  static LSEENDError invalidInputSize(const std::string& message);
  static LSEENDError notInitialized();

  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
  static LSEENDError make(Case c, Kind kind, const char* name, const std::string& message);
};

// The six recurrent tensors (Neural-Engine layout, padded strides). Copying the record shares
// the tensors; copy() makes independent ones.
struct LSEENDState {
  coreml::MLMultiArrayPtr encRetKv, encRetScale, encConvCache, cnnWindow, decRetKv, decRetScale;

  // Zero tensors of the metadata's shapes.
  explicit LSEENDState(const LSEENDMetadata& metadata);
  LSEENDState(coreml::MLMultiArrayPtr encRetKv, coreml::MLMultiArrayPtr encRetScale,
              coreml::MLMultiArrayPtr encConvCache, coreml::MLMultiArrayPtr cnnWindow, coreml::MLMultiArrayPtr decRetKv,
              coreml::MLMultiArrayPtr decRetScale);

  LSEENDState copy() const;
  void copy(const LSEENDState& to) const;
  // Every element of every storage to zero, padding included.
  void reset();
  std::vector<coreml::MLMultiArrayPtr> tensors() const {
    return {encRetKv, encRetScale, encConvCache, cnnWindow, decRetKv, decRetScale};
  }
};

// The buffers of one model call; the model writes its outputs into them (the state tensors
// are both input and output), so each call advances the state in place.
class LSEENDInput : public coreml::MLFeatureProvider {
 public:
  LSEENDInput(const LSEENDMetadata& metadata, std::optional<LSEENDState> state);

  const LSEENDState& state() const { return state_; }
  void setState(LSEENDState state);
  std::int64_t warmupFrames() const { return warmupFrames_; }
  void setWarmupFrames(std::int64_t frames) { warmupFrames_ = frames; }
  const coreml::MLMultiArrayPtr& melFeatures() const { return melFeatures_; }
  const coreml::MLMultiArrayPtr& decoderMask() const { return decoderMask_; }
  const coreml::MLMultiArrayPtr& outputProbs() const { return outputProbs_; }
  const coreml::MLPredictionOptions& predictionOptions() const { return predictionOptions_; }

  std::set<std::string> featureNames() const override;
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;

  // Copies the mask, then the mel frames; without a count the warm-up is the number of zero
  // mask values. LSEENDError::invalidInputSize for a buffer of the wrong size.
  void loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                  std::optional<std::int64_t> warmupFrames = std::nullopt);
  void resetState() { state_.reset(); }

 private:
  void rebuildBackings();

  LSEENDState state_;
  coreml::MLMultiArrayPtr melFeatures_;
  coreml::MLMultiArrayPtr decoderMask_;
  coreml::MLMultiArrayPtr outputProbs_;
  coreml::MLPredictionOptions predictionOptions_;
  std::int64_t warmupFrames_ = 0;
};

// One loaded LS-EEND model; predictions are serialized by its lock.
class LSEENDModel {
 public:
  // Loads the compiled model and decodes its "config" metadata.
  LSEENDModel(const std::filesystem::path& modelURL, coreml::MLComputeUnits computeUnits);

  const LSEENDMetadata& metadata() const { return metadata_; }

  // Runs one call and returns the reported rows (after the warm-up), frame-major.
  std::vector<float> predict(LSEENDInput& input) const;

  // The variant's model at one step from the hub, cached under `cacheDirectory` (default the
  // models root); downloads again when the cached bundle is missing or incomplete.
  static std::shared_ptr<LSEENDModel> loadFromHuggingFace(ModelNames::LSEEND::Variant variant,
                                                          ModelNames::LSEEND::StepSize stepSize,
                                                          const std::optional<std::filesystem::path>& cacheDirectory,
                                                          coreml::MLComputeUnits computeUnits,
                                                          ProgressHandler progressHandler = nullptr,
                                                          const platform::CancellationToken& cancel = {});

 private:
  LSEENDMetadata metadata_;
  std::shared_ptr<coreml::MLModel> model_;
  mutable std::mutex lock_;
};

}  // namespace sonveil
