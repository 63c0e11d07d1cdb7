#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/parakeet/asr_config.h"
#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/asr_result.h"
#include "sonveil/asr/parakeet/asr_result_builder.h"
#include "sonveil/asr/parakeet/asr_window_inference.h"
#include "sonveil/asr/parakeet/inference_length_policy.h"
#include "sonveil/asr/parakeet/progress_emitter.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/asr/parakeet/tdt_hypothesis.h"
#include "sonveil/asr/parakeet/token_language_filter.h"
#include "sonveil/asr/parakeet/window_seam.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// The offline Parakeet recognizer: one installed model set, 16 kHz mono audio in, ASRResult
// out. Owned through std::shared_ptr (worker clones share its compiled models; the chunked
// pipeline holds it weakly). Operations run one at a time under the recognizer's lock, which is
// not held while the recognizer waits for work that calls back into it. Transcriptions are
// blocking calls that take a cancellation token.
//
// The installed set is immutable and shared with worker clones; one window runs through
// AsrWindowInference over it, and the caller's TdtDecoderState is the only state a
// transcription carries from window to window.
//
// The steps of one window and the word operations where two windows meet are types of their own,
// pure functions of their arguments, whose names the recognizer answers to as well:
// AsrWindowSteps (preparePreprocessorInput, createFeatureProvider, prepareEncoderInput,
// declaringFullMelLength, frameAlignedAudio, createScalarArray, extractFeatureValue,
// extractFeatureValues) and WindowSeam (redecodePlan, trailingWordStartIndex, isPunctuationPiece,
// startsWordPiece, wordExtent, wordCore, words, firstWordPieces, reconcileFinalWindowSeam, and
// the RedecodePlan, SeamReconciliation and WordRecord records).
class AsrManager : public std::enable_shared_from_this<AsrManager>, public AsrWindowSteps, public WindowSeam {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  using InferenceResult = AsrWindowInference::Result;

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

  // --- Windowed transcription for callers that cut a stream into overlapping windows ---
  struct WindowResult {
    std::vector<int64_t> tokens;
    std::vector<int64_t> timestamps;  // window-relative frames: add the window's global offset
    std::vector<float> confidences;
    int64_t encoderSequenceLength = 0;
    int64_t droppedPreviousTokens = 0;  // how many of its last tokens the caller removes
  };
  struct DeduplicationResult {
    std::vector<int64_t> deduped;
    int64_t removedCount = 0;
  };

  // One window of a stream with the caller's decoder state, updated in place (replaced by a
  // fresh one when the window is re-decoded from its first frame). Returns the window's new
  // tokens after removing what repeats the caller's transcript (`previousTokens`, with their
  // global frames when known).
  WindowResult transcribeChunk(const std::vector<float>& samples, TdtDecoderState& decoderState,
                               const std::vector<int64_t>& previousTokens,
                               const std::optional<std::vector<int64_t>>& previousTokenTimestamps,
                               int64_t globalFrameOffset, bool isLastChunk,
                               std::optional<Language> language = std::nullopt,
                               const platform::CancellationToken& cancel = platform::CancellationToken());
  // Removes from the start of `current` a run that repeats the end of `previous`.
  DeduplicationResult removeDuplicateTokenSequence(
      const std::vector<int64_t>& previous, const std::vector<int64_t>& current, int64_t maxOverlap,
      const std::optional<std::vector<int64_t>>& previousTimestamps,
      const std::optional<std::vector<int64_t>>& currentTimestamps, int64_t frameTolerance,
      const std::optional<std::unordered_set<int64_t>>& punctuationTokens = std::nullopt) const;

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

  // The result of a decoded sequence (AsrResultBuilder over the installed vocabulary).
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
  static constexpr auto& normalizedTimingToken = AsrResultBuilder::normalizedTimingToken;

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
  // The window step over the installed set; the lock must be held while it runs.
  AsrWindowInference inferenceLocked() const;
  AsrResultBuilder resultsLocked() const;
  WindowSeam::Pieces piecesOf(const std::vector<int64_t>& tokens) const;

  mutable std::recursive_mutex lock_;
  AppLogger logger_;
  const ASRConfig config_;
  AudioConverter audioConverter_;
  // The installed set (none before installation and after cleanup).
  std::shared_ptr<const AsrModels> models_;
  ProgressEmitter progressEmitter_;
  ParakeetVocabulary vocabulary_;
  std::unordered_set<int64_t> punctuationTokenIds_;
  coreml::MLPredictionOptions predictionOptions_;
};

}  // namespace sonveil
