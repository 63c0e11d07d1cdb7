#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/canary/canary_models.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// Speech to text with the Canary encoder-decoder models: 15 s windows overlapping by 3 s, each
// decoded greedily after a fixed prompt, the windows' token streams joined where they overlap.
// Calls on one manager run one at a time.
class CanaryManager {
 public:
  CanaryManager(CanaryModels models, std::vector<int32_t> prompt);

  // Downloads what is missing, loads the precision's set, English transcription prompt.
  static std::unique_ptr<CanaryManager> load(CanaryPrecision precision = CanaryPrecision::int4,
                                             ProgressHandler progressHandler = nullptr,
                                             const platform::CancellationToken& cancel = platform::CancellationToken());

  const CanaryModels& models() const { return models_; }
  const std::vector<int32_t>& prompt() const { return prompt_; }

  std::string transcribe(const std::filesystem::path& audioURL);
  std::string transcribe(std::span<const float> audio,
                         const platform::CancellationToken& cancel = platform::CancellationToken());

  // Pure steps, public for their tests.
  static std::vector<int64_t> mergeTokenStreams(const std::vector<int64_t>& prefix,
                                                const std::vector<int64_t>& suffix, int64_t windowTokens,
                                                int64_t minMatch);
  // [start, end) sample ranges of the windows for N samples (one empty window for none).
  static std::vector<std::pair<int64_t, int64_t>> windows(int64_t sampleCount);
  // Index of the largest value, the first of equal ones; NaN never wins; 0 when none exceeds
  // the lowest finite float.
  static int64_t argmax(const coreml::MLMultiArray& logits);
  // Embeddings [1, 188, 1024] time-major from the hidden-major encoder output, and the mask of
  // the first max(1, min(length, 188)) frames.
  static std::pair<coreml::MLMultiArrayPtr, coreml::MLMultiArrayPtr> makeDecoderContext(
      const coreml::MLMultiArray& encoder, int64_t encoderLength);
  // The last dimension the decoder declares for "input_ids", else 128.
  static int64_t decoderSequenceLength(const coreml::MLModel& decoder);
  // Pieces joined, tags removed, trimmed.
  std::string detokenize(const std::vector<int64_t>& ids) const;

 private:
  std::vector<int64_t> transcribeWindow(std::span<const float> audio, const platform::CancellationToken& cancel) const;
  std::pair<coreml::MLMultiArrayPtr, coreml::MLMultiArrayPtr> runPreprocessor(std::span<const float> audio) const;
  std::pair<coreml::MLMultiArrayPtr, int64_t> runEncoder(const coreml::MLMultiArrayPtr& mel,
                                                         const coreml::MLMultiArray& melLength) const;
  std::vector<int64_t> greedyDecode(const coreml::MLMultiArrayPtr& embeddings, const coreml::MLMultiArrayPtr& encoderMask,
                                    const platform::CancellationToken& cancel) const;

  CanaryModels models_;
  std::vector<int32_t> prompt_;
  std::mutex mutex_;
};

}  // namespace sonveil
