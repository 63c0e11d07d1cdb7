#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/common/chunk_tokens.h"
#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"
#include "sonveil/asr/streaming/unified_window_planning.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"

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
class UnifiedAsrManager final : public LockedStreamingAsrManager {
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

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  explicit UnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                             UnifiedConfig config = UnifiedConfig::latency2080ms(),
                             UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~UnifiedAsrManager() override;

  const UnifiedConfig& config() const { return config_; }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  const UnifiedBatchLayout& layout() const { return layout_; }
  using LockedStreamingAsrManager::mlConfiguration;
  LoadedComputeUnits loadedComputeUnits() const;

  // Downloads go to the models root / "parakeet-unified-en-0.6b".
  using LockedStreamingAsrManager::loadModels;
  void loadModels(const std::filesystem::path& folder) override;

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

  // StreamingAsrManager
  std::string displayName() const override { return "Parakeet Unified 0.6B (offline 15s batch)"; }
  void processBufferedAudio() override {}
  // Decodes everything appended since the last finish or reset, stores the text as the partial
  // transcript and reports it to the callback. On failure the buffered audio stays.
  std::string finish() override;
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
  void appendSamplesLocked(const std::vector<float>& samples) override;
  // Drops the buffered audio and the transcript.
  void clearBufferLocked(EngineLock::Hold& hold);
  void resetLocked(EngineLock::Hold& hold) override;
  void releaseLocked(EngineLock::Hold& hold) override;

  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;
  const UnifiedBatchLayout layout_;

  // Guarded by lock_.
  std::shared_ptr<UnifiedRnntDecoder> rnntDecoder_;
  std::shared_ptr<const ParakeetVocabulary> vocabulary_;
  std::shared_ptr<const UnifiedMelExtractor> melExtractor_;
  std::vector<float> bufferedSamples_;
  uint64_t bufferGeneration_ = 0;  // changes whenever the buffer is dropped
  std::string lastTranscript_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
};

}  // namespace sonveil
