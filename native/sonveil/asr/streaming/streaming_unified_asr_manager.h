#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"
#include "sonveil/asr/streaming/unified_window_planning.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"

namespace sonveil {

// Live English recognizer on the Parakeet Unified 0.6B streaming encoder. Each window is left
// context + one chunk + right context (UnifiedStreamingWindower); only frames no earlier window
// decoded and that are not the window's right context are decoded, with the decoder state
// running on across windows. The right context is decoded by the next window, or by finish()'s
// final window. The sample buffer keeps one window before the end of the last planned window.
//
// With a vocabulary (boosting mode) decoded tokens wait, with their audio, until 15 s of audio
// has gathered; then the finished words are rescored as one segment and committed.
//
// Serialized as EngineLock describes: the lock is released while a model loads, the encoder
// predicts or the session rescores, so appendAudio never waits for them. Callers let one
// processBufferedAudio()/finish() end before the next. A failed window counts as planned and is
// not retried; after a decoder error its frames count as decoded.
class StreamingUnifiedAsrManager final : public LockedStreamingAsrManager {
 public:
  static constexpr double vocabSegmentSeconds = 15.0;
  static constexpr double vocabPreRollSeconds = 1.0;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  // Refuses a `config` that fails UnifiedConfig::validate() (ASRError::processingFailed), so
  // nothing is fetched or loaded for it.
  explicit StreamingUnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                      UnifiedConfig config = UnifiedConfig::latency2080ms(),
                                      UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~StreamingUnifiedAsrManager() override;

  const UnifiedConfig& config() const { return config_; }
  void validate() const { config_.validate(); }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  using LockedStreamingAsrManager::mlConfiguration;

  // Downloads go to the models root / "parakeet-unified-en-0.6b".
  using LockedStreamingAsrManager::loadModels;
  void loadModels(const std::filesystem::path& folder) override;

  // Turns boosting mode on (or replaces the session); commits the plain transcript so far. When
  // the session cannot be built the error is thrown and nothing changes.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // Timings of the tokens decoded since the last call (stream seconds); empties them.
  std::vector<TokenTiming> consumeTokenTimings();
  std::vector<WordTiming> consumeWordTimings();

  // Where the next segment is cut: everything when forced, else before the last word (none when
  // only one word waits).
  static std::optional<std::size_t> vocabSegmentCut(const std::vector<TokenTiming>& timings, bool force);
  // The timings that start at or after the segment start, moved to segment time.
  static std::vector<TokenTiming> segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                      double segmentStartSeconds);

  // StreamingAsrManager
  std::string displayName() const override;  // "Parakeet Unified 0.6B (<latency>ms)"
  void processBufferedAudio() override;
  std::string finish() override;
  std::string getPartialTranscript() const override;

  // Test seams.
  struct BufferState {
    int64_t samplesGlobalStart = 0;
    int64_t samplesCount = 0;
    int64_t vocabAudioGlobalStart = 0;
    int64_t vocabAudioCount = 0;
    int64_t decodedFrames = 0;
  };
  BufferState bufferStateForTesting() const;
  // Drops retained samples beyond what trimming would, so that a planned window can lie outside.
  void dropSamplesForTesting(int64_t count);

 private:
  void process(bool isFinal);
  void processWindow(EngineLock::Hold& hold, const UnifiedStreamingWindower::WindowPlan& plan);
  std::string currentTranscript() const;
  void trimSamples();
  void maybeRescoreSegment(EngineLock::Hold& hold, bool force);
  void dropVocabAudio(int64_t count);
  void appendSamplesLocked(const std::vector<float>& samples) override;
  void resetLocked(EngineLock::Hold& hold) override;
  void releaseLocked(EngineLock::Hold& hold) override;

  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;

  // Guarded by lock_.
  std::shared_ptr<const UnifiedMelExtractor> melExtractor_;
  std::vector<float> samples_;
  int64_t samplesGlobalStart_ = 0;
  UnifiedStreamingWindower windower_;
  std::shared_ptr<UnifiedRnntDecoder> rnntDecoder_;
  std::string transcriptCache_;
  std::vector<TokenTiming> pendingTokenTimings_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
  std::string rescoredTranscript_;
  std::vector<TokenTiming> vocabTimings_;
  std::vector<float> vocabAudio_;
  int64_t vocabAudioGlobalStart_ = 0;
};

}  // namespace sonveil
