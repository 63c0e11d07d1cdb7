#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/parakeet/asr_constants.h"
#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/asr_result.h"
#include "sonveil/asr/parakeet/inference_length_policy.h"
#include "sonveil/asr/parakeet/progress_emitter.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/asr/parakeet/tdt_hypothesis.h"
#include "sonveil/asr/parakeet/token_language_filter.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"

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

// The offline Parakeet recognizer: one installed model set, 16 kHz mono audio in, ASRResult
// out. Owned through std::shared_ptr (worker clones share its compiled models; the chunked
// pipeline holds it weakly). Operations run one at a time under the recognizer's lock, which is
// not held while the recognizer waits for work that calls back into it. Transcriptions are
// blocking calls that take a cancellation token.
class AsrManager : public std::enable_shared_from_this<AsrManager> {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  struct InferenceResult {
    TdtHypothesis hypothesis;
    int64_t encoderSequenceLength = 0;
  };

  static std::shared_ptr<AsrManager> create(ASRConfig config = ASRConfig::defaultConfig(),
                                            std::optional<AsrModels> models = std::nullopt);
  ~AsrManager();
  AsrManager(const AsrManager&) = delete;
  AsrManager& operator=(const AsrManager&) = delete;

  // Installs a set (no check here; availability is checked per transcription).
  void loadModels(AsrModels models);
  bool isAvailable() const;
  ProgressEmitter::Stream transcriptionProgressStream();

  // Up to one model window in a single pass; longer audio goes to the chunked pipeline.
  // `decoderState` is updated in place by a single-window transcription.
  ASRResult transcribe(const std::vector<float>& samples, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancel = platform::CancellationToken());
  ASRResult transcribe(const AudioPCMBuffer& buffer, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancel = platform::CancellationToken());
  ASRResult transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancel = platform::CancellationToken());
  // The routing of the sample entry without the progress session.
  ASRResult transcribeWithState(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                std::optional<Language> language = std::nullopt,
                                const platform::CancellationToken& cancel = platform::CancellationToken());
  ASRResult transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                 std::optional<Language> language = std::nullopt,
                                 const platform::CancellationToken& cancel = platform::CancellationToken());

  // Empties the shared model-array cache; models and vocabulary stay.
  void reset();
  // Releases the model set; the vocabulary and punctuation ids stay.
  void cleanup();
  // A recognizer with the same configuration sharing this one's models; none without a set.
  std::shared_ptr<AsrManager> makeWorkerClone();

  // One window through the models and the decoder, with the empty-decode recovery of the v3
  // family (see InferenceLengthPolicy).
  InferenceResult executeMLInferenceWithTimings(const std::vector<float>& samples, std::optional<int64_t> originalLength,
                                                std::optional<int64_t> actualAudioFrames,
                                                TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                                                const platform::CancellationToken& cancel = platform::CancellationToken());
  // One pass with one length policy.
  InferenceResult runInference(const std::vector<float>& samples, std::optional<int64_t> originalLength,
                               std::optional<int64_t> actualAudioFrames, InferenceLengthPolicy lengthPolicy,
                               TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                               const platform::CancellationToken& cancel = platform::CancellationToken());
  // Picks the decoder and its settings for the installed version.
  TdtHypothesis tdtDecodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput, int64_t encoderSequenceLength,
                                     int64_t actualAudioFrames, const std::vector<float>& originalAudioSamples,
                                     TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                                     const platform::CancellationToken& cancel = platform::CancellationToken());

  // "audio_signal" (an array from the shared cache) and "audio_length".
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> preparePreprocessorInput(
      const std::vector<float>& samples, std::optional<int64_t> actualLength) const;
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

  ASRResult processTranscriptionResult(const std::vector<int64_t>& tokenIds, const std::vector<int64_t>& timestamps,
                                       const std::vector<float>& confidences,
                                       const std::vector<int64_t>& tokenDurations, int64_t encoderSequenceLength,
                                       int64_t audioSampleCount, double processingTime) const;
  std::string convertTokensToText(const std::vector<int64_t>& tokenIds) const;
  std::vector<TokenTiming> createTokenTimings(const std::vector<int64_t>& tokenIds,
                                              const std::vector<int64_t>& timestamps,
                                              const std::vector<float>& confidences,
                                              const std::vector<int64_t>& tokenDurations) const;
  float calculateConfidence(int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences) const;

  static coreml::MLMultiArrayPtr createScalarArray(int64_t value, const coreml::MLMultiArray::Shape& shape,
                                                   coreml::DataType dataType);
  // Every "▁" replaced by a space.
  static std::string normalizedTimingToken(const std::string& token);
  static coreml::MLMultiArrayPtr extractFeatureValue(const coreml::MLFeatureProvider& provider, const std::string& key,
                                                     const std::string& errorMessage);
  // Each (key, error suffix) pair's array; processingFailed naming the key and suffix otherwise.
  static std::map<std::string, coreml::MLMultiArrayPtr> extractFeatureValues(
      const coreml::MLFeatureProvider& provider, const std::vector<std::pair<std::string, std::string>>& keys);

  // State and derived settings.
  const ASRConfig& config() const { return config_; }
  ModelPtr preprocessorModel() const;
  ModelPtr encoderModel() const;
  ModelPtr decoderModel() const;
  ModelPtr jointModel() const;
  std::optional<AsrModels> asrModels() const;
  ParakeetVocabulary vocabulary() const;
  std::unordered_set<int64_t> punctuationTokenIds() const;
  int64_t decoderLayerCount() const;
  std::optional<AsrModelVersion> modelVersion() const;
  int64_t parallelChunkConcurrency() const { return config_.parallelChunkConcurrency; }
  bool melChunkContext() const;
  bool dualDecodeArbitration() const { return config_.dualDecodeArbitration; }
  bool seamGapRepair() const { return config_.seamGapRepair; }
  double seamGapRepairMinGapSeconds() const { return config_.seamGapRepairMinGapSeconds; }
  ProgressEmitter& progressEmitter() { return progressEmitter_; }

 private:
  explicit AsrManager(ASRConfig config);
  void installLocked(AsrModels models);
  bool isAvailableLocked() const;

  mutable std::recursive_mutex lock_;
  AppLogger logger_;
  const ASRConfig config_;
  AudioConverter audioConverter_;
  ModelPtr preprocessorModel_;
  ModelPtr encoderModel_;
  ModelPtr decoderModel_;
  ModelPtr jointModel_;
  std::optional<AsrModels> asrModels_;
  ProgressEmitter progressEmitter_;
  ParakeetVocabulary vocabulary_;
  std::unordered_set<int64_t> punctuationTokenIds_;
  coreml::MLPredictionOptions predictionOptions_;
};

}  // namespace sonveil
