#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/paraformer/paraformer_models.h"
#include "sonveil/asr/paraformer/paraformer_timestamps.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Continuous integrate-and-fire: turns encoder frames into one acoustic embedding per token.
struct ParaformerCif {
  ParaformerCif() = delete;

  struct Result {
    std::vector<std::vector<float>> embeds;
    std::vector<int> fireFrames;
  };

  // R rows step by step with their weights, then a tail step of weight 0.45 over a zero row; a
  // running weight of 1.0 or more fires once per step.
  static Result integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows,
                                               std::span<const float> alphas);
};

// Chinese speech to text with the Paraformer models, one pass over at most 512 encoder frames
// (longer audio is cut with a warning). Calls on one manager run one at a time.
class ParaformerManager {
 public:
  explicit ParaformerManager(ParaformerModels models);

  // Downloads what is missing, loads the precision's set and wraps it.
  static std::unique_ptr<ParaformerManager> load(ParaformerPrecision precision = ParaformerPrecision::fp16,
                                                 ProgressHandler progressHandler = nullptr,
                                                 const platform::CancellationToken& cancel =
                                                     platform::CancellationToken());

  const ParaformerModels& models() const { return models_; }

  std::string transcribe(const std::filesystem::path& audioURL);
  std::string transcribe(std::span<const float> audio);
  std::vector<TimestampedSegment> transcribeWithTimestamps(const std::filesystem::path& audioURL);
  std::vector<TimestampedSegment> transcribeWithTimestamps(std::span<const float> audio);

 private:
  struct Encoded {
    int validLen = 0;
    std::vector<float> alphas;
    std::vector<std::vector<float>> rows;
    std::vector<std::vector<float>> embeds;  // at most 128
  };

  Encoded encode(std::span<const float> audio) const;
  coreml::MLMultiArrayPtr runEncoder(const coreml::MLMultiArray& features, int validLen, int bucket) const;
  std::vector<float> runCifAlphas(const coreml::MLMultiArrayPtr& encOut, int validLen) const;
  coreml::MLMultiArrayPtr runDecoder(const Encoded& encoded) const;
  std::string decode(const coreml::MLMultiArray& logits, int tokenCount) const;
  std::vector<TimestampedSegment> decodeWithTimestamps(const coreml::MLMultiArray& logits, int tokenCount,
                                                       std::span<const float> alphas,
                                                       std::span<const float> audio) const;

  ParaformerModels models_;
  std::mutex mutex_;
  AppLogger logger_{"ParaformerManager"};
};

}  // namespace sonveil
