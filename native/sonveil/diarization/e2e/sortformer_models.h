#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/diarization/e2e/chunk_cache_fifo_inputs.h"
#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/ane_memory_optimizer.h"

namespace sonveil {

// The loaded streaming Sortformer model with the six input arrays every call reuses. Copies
// share the model and the arrays: one call at a time across all copies.
class SortformerModels {
 public:
  struct MainModelOutput {
    std::vector<float> predictions;      // frame-major, numSpeakers per frame
    std::vector<float> chunkEmbeddings;  // frame-major, preEncoderDims per frame
    std::int64_t chunkLength = 0;        // valid chunk frames after subsampling
  };

  // The sizes a model declares in its creator metadata.
  struct EmbeddedConfig {
    std::int64_t chunkLen, chunkLeftContext, chunkRightContext, fifoLen, spkcacheLen;
    bool operator==(const EmbeddedConfig&) const = default;
  };

  // Throws the allocator's DiarizerError when an array cannot be made.
  SortformerModels(const SortformerConfig& config, std::shared_ptr<coreml::MLModel> main, double compilationDuration);

  // Both loads refuse a configuration that fails config.validate() before touching a file.
  // Loads a model from disk: a compiled .mlmodelc folder as it is, any other path through the
  // runtime's compiler. Compute units default to recommendedComputeUnits(config).
  static SortformerModels load(const SortformerConfig& config, const std::filesystem::path& mainModelPath,
                               std::optional<coreml::MLComputeUnits> computeUnits = std::nullopt);
  // The configuration variant's file from the hub (cached under `cacheDirectory`, default the
  // models root). SortformerError::modelLoadFailed("Unsupported Sortformer configuration")
  // without a variant, before any request.
  static SortformerModels loadFromHuggingFace(const SortformerConfig& config,
                                              const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
                                              std::optional<coreml::MLComputeUnits> computeUnits = std::nullopt,
                                              ProgressHandler progressHandler = nullptr,
                                              const platform::CancellationToken& cancel = {});

  // cpuOnly for the fp16 high-context variants on machines under 8 GiB, else all.
  static coreml::MLComputeUnits recommendedComputeUnits(const SortformerConfig& config);
  // all (cpuAndNeuralEngine when the environment has CI), low-precision GPU accumulation on.
  static coreml::MLModelConfiguration defaultConfiguration();
  // Physical memory seen by recommendedComputeUnits; tests replace it, null restores sysconf.
  static void setPhysicalMemoryProviderForTesting(std::function<std::uint64_t()> provider);

  // The model's declared sizes; none when any key is missing or not a plain decimal integer.
  std::optional<EmbeddedConfig> embeddedConfig() const;

  // One call. Throws SortformerError::inferenceFailed when an output is missing (and for lengths
  // that do not fit 32 bits); platform errors pass through.
  MainModelOutput runMainModel(std::span<const float> chunk, std::int64_t chunkLength,
                               std::span<const float> spkcache, std::int64_t spkcacheLength,
                               std::span<const float> fifo, std::int64_t fifoLength,
                               const SortformerConfig& config) const;

  const std::shared_ptr<coreml::MLModel>& mainModel() const { return mainModel_; }
  double compilationDuration() const { return compilationDuration_; }

 private:
  std::shared_ptr<coreml::MLModel> mainModel_;
  double compilationDuration_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  std::shared_ptr<const ChunkCacheFifoInputs> inputs_;
};

}  // namespace sonveil
