#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/parakeet/asr_config.h"
#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/inference_length_policy.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/asr/parakeet/tdt_hypothesis.h"
#include "sonveil/asr/parakeet/token_language_filter.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The arguments of one window's decode after the samples, lengths and state.
struct WindowDecodeOptions {
  int64_t contextFrameAdjustment = 0;
  bool isLastChunk = false;
  int64_t globalFrameOffset = 0;
  std::optional<Language> language = std::nullopt;
  std::optional<int64_t> emitTokensAfterGlobalFrame = std::nullopt;
  std::optional<int64_t> initialTimeIndexOverride = std::nullopt;
};

// The steps of one window before and between the models; none reads a model set.
struct AsrWindowSteps {
  // "audio_signal" (an array from the shared cache) and "audio_length".
  static std::shared_ptr<coreml::MLDictionaryFeatureProvider> preparePreprocessorInput(
      const std::vector<float>& samples, std::optional<int64_t> actualLength);
  static std::shared_ptr<coreml::MLDictionaryFeatureProvider> createFeatureProvider(
      const std::vector<std::pair<std::string, coreml::MLMultiArrayPtr>>& features);
  // The preprocessor output itself when it holds every declared encoder input, else a map
  // that takes what it lacks from the preprocessor input.
  static std::shared_ptr<const coreml::MLFeatureProvider> prepareEncoderInput(
      const coreml::MLModel& encoder, const std::shared_ptr<const coreml::MLFeatureProvider>& preprocessorOutput,
      const coreml::MLFeatureProvider& originalInput);
  // "mel_length" replaced by the full frame count of a rank-3 "mel"; otherwise unchanged.
  static std::shared_ptr<const coreml::MLFeatureProvider> declaringFullMelLength(
      const std::shared_ptr<const coreml::MLFeatureProvider>& provider);
  // Samples padded up to whole encoder frames when allowed and within 187 frames.
  static std::pair<std::vector<float>, int64_t> frameAlignedAudio(std::vector<float> samples, bool allowAlignment);
  // The trimmed-tail window: the declared length and the samples with [length, L) zeroed.
  static std::pair<std::vector<float>, int64_t> trimmedTailWindow(const std::vector<float>& samples,
                                                                  int64_t effectiveLength);
  static coreml::MLMultiArrayPtr createScalarArray(int64_t value, const coreml::MLMultiArray::Shape& shape,
                                                   coreml::DataType dataType);
  static coreml::MLMultiArrayPtr extractFeatureValue(const coreml::MLFeatureProvider& provider, const std::string& key,
                                                     const std::string& errorMessage);
  // Each (key, error suffix) pair's array; processingFailed naming the key and suffix otherwise.
  static std::map<std::string, coreml::MLMultiArrayPtr> extractFeatureValues(
      const coreml::MLFeatureProvider& provider, const std::vector<std::pair<std::string, std::string>>& keys);
};

// One window of 16 kHz mono samples through an installed Parakeet model set: the preprocessor,
// the encoder (unless fused into the preprocessor) and greedy TDT decoding with the decoder of
// the set's version. It reads only what stays fixed while the set is installed (the set, the
// settings, the vocabulary, the prediction options); a call changes nothing but the caller's
// decoder state. When a v3-family model decodes nothing from a window of at least 2 s and RMS
// 0.003, the window runs again with other ways of declaring its length (InferenceLengthPolicy)
// until a plausible pass is found.
class AsrWindowInference : public AsrWindowSteps {
 public:
  struct Result {
    TdtHypothesis hypothesis;
    int64_t encoderSequenceLength = 0;
  };

  // Everything is borrowed for the life of the object; `models` may be null (no set installed).
  AsrWindowInference(const AsrModels* models, const ASRConfig& config, const ParakeetVocabulary& vocabulary,
                     const std::unordered_set<int64_t>& punctuationTokenIds,
                     const coreml::MLPredictionOptions& predictionOptions, const AppLogger& logger);

  // A pass with the empty-decode recovery.
  Result run(const std::vector<float>& samples, std::optional<int64_t> originalLength,
             std::optional<int64_t> actualAudioFrames, TdtDecoderState& decoderState,
             const WindowDecodeOptions& options, const platform::CancellationToken& cancel) const;
  // One pass with one length policy.
  Result runPass(const std::vector<float>& samples, std::optional<int64_t> originalLength,
                 std::optional<int64_t> actualAudioFrames, InferenceLengthPolicy lengthPolicy,
                 TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                 const platform::CancellationToken& cancel) const;
  // Greedy decoding with the decoder and settings of the set's version.
  TdtHypothesis decode(const coreml::MLMultiArrayPtr& encoderOutput, int64_t encoderSequenceLength,
                       int64_t actualAudioFrames, TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                       const platform::CancellationToken& cancel) const;

 private:
  const AsrModels* models_;
  const ASRConfig& config_;
  const ParakeetVocabulary& vocabulary_;
  const std::unordered_set<int64_t>& punctuationTokenIds_;
  const coreml::MLPredictionOptions& predictionOptions_;
  const AppLogger& logger_;
};

}  // namespace sonveil
