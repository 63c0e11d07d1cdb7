#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/diarization/e2e/chunk_cache_fifo_inputs.h"
#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/diarization/e2e/nemotron3_types.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/ane_memory_optimizer.h"

namespace sonveil {

// A loaded Nemotron 3 model with its silence embedding, the split graph's projection, and
// input and output arrays allocated once. Copies share the arrays and the prediction options:
// one run at a time across all copies.
class Nemotron3Models {
 public:
  struct Output {
    std::vector<float> predictions;         // packedFrames x numSpeakers
    std::vector<float> highResPredictions;  // packedFrames x upsampleFactor x numSpeakers
    std::vector<float> chunkEmbeddings;     // chunkEncFrames x preEncoderDims
    std::int64_t chunkLength = 0;           // valid encoder frames of the chunk
    double inputPrepSeconds = 0, predictSeconds = 0, readbackSeconds = 0;
  };

  // Validates the configuration (Nemotron3Error::invalidState) and allocates every array.
  Nemotron3Models(const Nemotron3Config& config, std::shared_ptr<coreml::MLModel> model,
                  std::vector<float> silenceEmbedding, std::optional<std::vector<float>> preEncodeProjection,
                  double compilationDuration);

  // One chunk window (chunkMelFrames x melFeatures floats, `chunkLength` valid mel frames)
  // through the monolithic graph, with the state's cache and FIFO.
  Output run(std::span<const float> chunk, std::int64_t chunkLength, const Nemotron3StreamingState& state,
             const Nemotron3Config& config) const;
  // The same through the split graph: projection on the CPU, one packed sequence.
  Output runSplit(std::span<const float> chunk, std::int64_t chunkLength, const Nemotron3StreamingState& state,
                  const Nemotron3Config& config) const;

  // A multi-array read back in logical row-major order.
  static std::vector<float> floats(const coreml::MLMultiArray& array);
  // A new array of the declared type (Float16 when none is declared).
  static coreml::MLMultiArrayPtr outputBacking(std::optional<coreml::DataType> declaredType,
                                               const coreml::MLMultiArray::Shape& shape);
  static coreml::MLMultiArrayPtr outputBacking(const coreml::MLModel& model, const std::string& name,
                                               const coreml::MLMultiArray::Shape& shape);

  // The model and its two assets from the hub, into a cache guarded by the weights marker.
  static Nemotron3Models loadFromHuggingFace(const Nemotron3Config& config,
                                             const std::optional<std::filesystem::path>& cacheDirectory,
                                             coreml::MLComputeUnits computeUnits,
                                             ProgressHandler progressHandler = nullptr,
                                             const platform::CancellationToken& cancel = {});
  // From a flat local folder: directory/modelFileName and the assets beside it.
  static Nemotron3Models load(const Nemotron3Config& config, const std::filesystem::path& directory,
                              coreml::MLComputeUnits computeUnits);
  // Removes a repository folder whose marker does not name the current weights.
  static void discardStaleCache(const std::filesystem::path& folder);

  const std::shared_ptr<coreml::MLModel>& model() const { return model_; }
  const std::vector<float>& silenceEmbedding() const { return silenceEmbedding_; }
  const std::optional<std::vector<float>>& preEncodeProjection() const { return preEncodeProjection_; }
  double compilationDuration() const { return compilationDuration_; }
  // The split graph's inputs as last filled (null for the monolithic graph).
  const coreml::MLMultiArrayPtr& packedArray() const { return packedArray_; }
  const coreml::MLMultiArrayPtr& attnBiasArray() const { return attnBiasArray_; }
  const coreml::MLMultiArrayPtr& outputMaskArray() const { return outputMaskArray_; }
  // Whether the next prediction hands the output backings to the model.
  bool usesOutputBackings() const { return !predictionOptions_->outputBackings.empty(); }

 private:
  static Nemotron3Models loadShared(const Nemotron3Config& config, const std::filesystem::path& modelURL,
                                    const std::filesystem::path& assetsDirectory, coreml::MLComputeUnits computeUnits);
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const coreml::MLFeatureProvider& input) const;
  Output readOutputs(const coreml::MLDictionaryFeatureProvider& result, bool withEmbeddings) const;
  // predict and readOutputs, timing the input preparation begun at `prepared`, the prediction
  // and the readback.
  Output predictTimed(const coreml::MLFeatureProvider& input, std::chrono::steady_clock::time_point prepared,
                      bool withEmbeddings) const;

  std::shared_ptr<coreml::MLModel> model_;
  std::vector<float> silenceEmbedding_;
  std::optional<std::vector<float>> preEncodeProjection_;
  double compilationDuration_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  std::shared_ptr<const ChunkCacheFifoInputs> inputs_;
  coreml::MLMultiArrayPtr packedArray_, attnBiasArray_, outputMaskArray_;
  coreml::MLMultiArrayPtr predsBacking_, hiresBacking_, embsBacking_;
  std::shared_ptr<coreml::MLPredictionOptions> predictionOptions_;
  std::int64_t subsamplingFactor_;
};

}  // namespace sonveil
