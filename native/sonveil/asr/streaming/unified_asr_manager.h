#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/parakeet_vocabulary.h"
#include "sonveil/asr/parakeet/token_timing.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"
#include "sonveil/asr/streaming/unified_window_planning.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// Transcribes finished recordings with the Parakeet Unified 0.6B model in offline mode: windows
// of 239,360 samples overlapping by 32,000, each through the mel front end, the offline encoder
// and greedy RNN-T decoding from a fresh decoder state, joined at their seams, turned into text
// and timings and, with a vocabulary, corrected by a boosting session.
//
// As a streaming engine it only collects audio; finish() decodes it all. Serialized as
// EngineLock describes: the lock is released while a model loads, the encoder predicts or the
// session rescores. A window keeps its own references to the models it started with, so a
// cleanup() meanwhile makes only the next window fail.
class UnifiedAsrManager final : public StreamingAsrManager {
 public:
  struct TranscriptionWithTimings {
    std::string text;
    std::vector<TokenTiming> tokenTimings;
    bool operator==(const TranscriptionWithTimings&) const = default;
  };

  // Compute units each loaded model was given; absent before loading.
  struct LoadedComputeUnits {
    std::optional<coreml::MLComputeUnits> encoder, decoder, jointDecision;
  };

  // Runs the encoder on one window's inputs; the default is the model's prediction.
  using EncoderPrediction = UnifiedEngineSupport::EncoderPrediction;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  explicit UnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                             UnifiedConfig config = UnifiedConfig::latency2080ms(),
                             UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~UnifiedAsrManager() override;

  const UnifiedConfig& config() const { return config_; }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  const UnifiedBatchLayout& layout() const { return layout_; }
  coreml::MLModelConfiguration mlConfiguration() const;
  LoadedComputeUnits loadedComputeUnits() const;

  // Loads from a folder that already holds the repository's files.
  void loadModels(const std::filesystem::path& folder);
  // Downloads what is missing under `to` (default: the models root) / "parakeet-unified-en-0.6b"
  // and loads from there; a given configuration replaces mlConfiguration().
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Replaces the boosting session; without a configuration the session gets itnDefaultConfig().
  // When the session cannot be built the error is thrown and the earlier session stays.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // Text of 16 kHz mono samples (or of a buffer in any format). Leaves the streaming state alone.
  std::string transcribe(std::span<const float> samples);
  std::string transcribe(const AudioPCMBuffer& buffer);
  // Text and the timings of the decoded tokens (the timings describe the decoded tokens also
  // when the session corrected the text).
  TranscriptionWithTimings transcribeWithTimings(std::span<const float> samples);

  // Timings of decoded tokens; tokens without a vocabulary piece are skipped. A token starting
  // before the previous one ends clips that end (never below its start); with a clip duration
  // the last end is clipped to it (never below its start).
  static std::vector<TokenTiming> tokenTimings(const ChunkTokens& tokens, double secondsPerFrame,
                                               const ParakeetVocabulary& vocabulary,
                                               std::optional<double> clipDuration);

  // Test seam around the encoder call (null restores the model's own prediction).
  void setEncoderPredictionForTesting(EncoderPrediction prediction);

  // StreamingAsrManager
  std::string displayName() const override { return "Parakeet Unified 0.6B (offline 15s batch)"; }
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override {}
  // Decodes everything appended since the last finish or reset, stores the text as the partial
  // transcript and reports it to the callback. On failure the buffered audio stays.
  std::string finish() override;
  void reset() override;
  void cleanup() override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;
  std::string getPartialTranscript() const override;

 private:
  struct Decoded {
    ChunkTokens tokens;
    std::shared_ptr<const Tokenizer> tokenizer;
    std::shared_ptr<const ParakeetVocabulary> vocabulary;
  };

  std::shared_ptr<const Tokenizer> requireTokenizer(EngineLock::Hold& hold) const;
  Decoded decodedTokens(EngineLock::Hold& hold, std::span<const float> samples);
  ChunkTokens transcribeWindow(EngineLock::Hold& hold, std::span<const float> samples, int64_t chunkStart,
                               int64_t chunkEnd);
  std::string rescoreIfConfigured(EngineLock::Hold& hold, const std::string& text, const Decoded& decoded,
                                  std::span<const float> samples);
  std::vector<TokenTiming> timingsOf(const Decoded& decoded, int64_t sampleCount) const;
  void resetLocked(EngineLock::Hold& hold);

  const AppLogger logger_{"UnifiedOffline"};
  const AudioConverter audioConverter_;
  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;
  const UnifiedBatchLayout layout_;
  mutable EngineLock lock_{AppLogger("UnifiedOffline")};

  // Guarded by lock_.
  std::shared_ptr<coreml::MLModel> encoder_;
  std::shared_ptr<coreml::MLModel> decoder_;
  std::shared_ptr<coreml::MLModel> jointDecision_;
  std::shared_ptr<UnifiedRnntDecoder> rnntDecoder_;
  std::shared_ptr<const Tokenizer> tokenizer_;
  std::shared_ptr<const ParakeetVocabulary> vocabulary_;
  std::shared_ptr<const UnifiedMelExtractor> melExtractor_;
  std::vector<float> bufferedSamples_;
  uint64_t bufferGeneration_ = 0;  // changes whenever the buffer is dropped
  std::string lastTranscript_;
  TranscriptCallback partialCallback_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
  coreml::MLModelConfiguration mlConfiguration_;
  EncoderPrediction encoderPrediction_;
};

}  // namespace sonveil
