#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/parakeet/asr_config.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/asr/parakeet/tdt_hypothesis.h"
#include "sonveil/asr/parakeet/tdt_model_inference.h"
#include "sonveil/asr/parakeet/token_language_filter.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The per-call arguments of a decode after the models and the state.
struct TdtDecodeOptions {
  int64_t contextFrameAdjustment = 0;
  bool isLastChunk = false;
  int64_t globalFrameOffset = 0;  // added to every frame written to the result
  std::optional<Language> language = std::nullopt;  // asks for top-K outputs and filters by script
  const ParakeetVocabulary* vocabulary = nullptr;
  // Labels after which the cached prediction is dropped; none: ASRConstants::punctuationTokens.
  const std::unordered_set<int64_t>* punctuationTokenIds = nullptr;
  std::optional<int64_t> emitTokensAfterGlobalFrame = std::nullopt;  // earlier labels are suppressed, not emitted
  std::optional<int64_t> initialTimeIndexOverride = std::nullopt;
};

// What one decode call reads: a window's encoder output with its valid frames and the frames
// that hold audio, and the prediction and joint networks.
struct TdtDecodeInput {
  coreml::MLMultiArrayPtr encoderOutput;
  int64_t encoderSequenceLength = 0;
  int64_t actualAudioFrames = 0;
  const coreml::MLModel& decoderModel;
  const coreml::MLModel& jointModel;
};

// Greedy token-and-duration transducer decoding of one encoder window with frame timings.
// Decoding is a blocking call that checks `cancel` once per step.
class TdtDecoderV3 {
 public:
  explicit TdtDecoderV3(ASRConfig config);

  // `decoderState` is updated in place (see TdtHypothesis for the result).
  TdtHypothesis decode(const TdtDecodeInput& input, TdtDecoderState& decoderState, const TdtDecodeOptions& options = {},
                       const platform::CancellationToken& cancel = platform::CancellationToken());
  // The same with the input spelled out.
  TdtHypothesis decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput, int64_t encoderSequenceLength,
                                  int64_t actualAudioFrames, const coreml::MLModel& decoderModel,
                                  const coreml::MLModel& jointModel, TdtDecoderState& decoderState,
                                  const TdtDecodeOptions& options = {},
                                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Token ids of the v3 vocabulary that French output should avoid.
  static const std::unordered_set<int64_t>& englishBlocklistIds();
  // With French top-K candidates, replaces a blocklisted label by the best Latin candidate.
  static void applyEnglishBlocklist(int64_t& label, float& score, const std::vector<int64_t>& topKIds,
                                    const std::vector<float>& topKLogits, const ParakeetVocabulary& vocabulary,
                                    int64_t blankId);
  // Replaces a label whose piece is outside the language's script by the best top-K candidate.
  static void tokenLanguageFilter(int64_t& label, float& score, const std::optional<std::vector<int64_t>>& topKIds,
                                  const std::optional<std::vector<float>>& topKLogits,
                                  std::optional<Language> language, const ParakeetVocabulary* vocabulary,
                                  int64_t blankId);

  const ASRConfig& config() const { return config_; }

 private:
  AppLogger logger_;
  ASRConfig config_;
  TdtModelInference modelInference_;
};

// The decoder for joints without top-K outputs: decodes without language or vocabulary.
class TdtDecoderV2 {
 public:
  explicit TdtDecoderV2(ASRConfig config) : config_(std::move(config)) {}

  TdtHypothesis decode(const TdtDecodeInput& input, TdtDecoderState& decoderState, const TdtDecodeOptions& options = {},
                       const platform::CancellationToken& cancel = platform::CancellationToken());
  TdtHypothesis decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput, int64_t encoderSequenceLength,
                                  int64_t actualAudioFrames, const coreml::MLModel& decoderModel,
                                  const coreml::MLModel& jointModel, TdtDecoderState& decoderState,
                                  const TdtDecodeOptions& options = {},
                                  const platform::CancellationToken& cancel = platform::CancellationToken());

 private:
  ASRConfig config_;
};

}  // namespace sonveil
