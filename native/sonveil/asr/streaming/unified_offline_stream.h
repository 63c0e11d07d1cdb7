#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sonveil/asr/common/chunk_tokens.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/streaming_prediction.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_models.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"
#include "sonveil/asr/streaming/unified_window_planning.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// One source on the Parakeet Unified 0.6B models in offline mode: it only collects audio, and
// finish() transcribes it all: windows of 239,360 samples overlapping by 32,000, each through the
// mel front end, the offline encoder and greedy RNN-T decoding from a fresh decoder state, joined
// at their seams, turned into text and timings and, with a vocabulary, corrected by a boosting
// session.
//
// Serialized as EngineLock describes: the lock is released while the encoder predicts or the
// session rescores. A window keeps its own references to the models it started with, so a
// release() meanwhile makes only the next window fail.
class UnifiedOfflineStream final : public StreamingRecognitionStream {
 public:
  struct TranscriptionWithTimings {
    std::string text;
    std::vector<TokenTiming> tokenTimings;
    bool operator==(const TranscriptionWithTimings&) const = default;
  };

  // Null models: audio is buffered, decoding fails with ASRError::notInitialized.
  UnifiedOfflineStream(std::shared_ptr<const UnifiedModels> models, const UnifiedConfig& config);
  ~UnifiedOfflineStream() override;

  // The models from now on (null: none), with a decoder and a front end of this stream's own.
  void useModels(std::shared_ptr<const UnifiedModels> models);
  // The buffer and transcript dropped, then the models let go.
  void release();
  std::shared_ptr<const UnifiedModels> models() const;

  // From now on every transcription is rescored by the session.
  void useVocabularyBoosting(std::shared_ptr<const VocabularyBoostingSession> session);

  // Text of 16 kHz mono samples. Leaves the stream's audio and transcript alone.
  std::string transcribe(std::span<const float> samples);
  // Text and the timings of the decoded tokens (the timings describe the decoded tokens also
  // when the session corrected the text).
  TranscriptionWithTimings transcribeWithTimings(std::span<const float> samples);

  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override {}
  // Decodes everything appended since the last finish or reset, stores the result as the
  // partial one and reports its text to the callback. On failure the buffered audio stays.
  StreamingRecognitionResult finish() override;
  // Drops the buffered audio and the transcript.
  void reset() override;
  StreamingRecognitionResult partialResult() const override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;
  std::string getPartialTranscript() const;

  // Timings of decoded tokens; tokens without a vocabulary piece are skipped. A token starting
  // before the previous one ends clips that end (never below its start); with a clip duration
  // the last end is clipped to it (never below its start).
  static std::vector<TokenTiming> tokenTimings(const ChunkTokens& tokens, double secondsPerFrame,
                                               const ParakeetVocabulary& vocabulary,
                                               std::optional<double> clipDuration);

  void setEncoderPredictionForTesting(StreamingPrediction prediction);

 private:
  friend class UnifiedAsrManager;

  struct Decoded {
    ChunkTokens tokens;
    std::shared_ptr<const UnifiedModels> models;
  };

  Decoded decodedTokens(EngineLock::Hold& hold, std::span<const float> samples);
  ChunkTokens transcribeWindow(EngineLock::Hold& hold, std::span<const float> samples, int64_t chunkStart,
                               int64_t chunkEnd);
  std::string rescoreIfConfigured(EngineLock::Hold& hold, const std::string& text,
                                  const std::vector<TokenTiming>& timings, std::span<const float> samples);
  std::vector<TokenTiming> timingsOf(const Decoded& decoded, int64_t sampleCount) const;
  void clearBufferLocked(EngineLock::Hold& hold);

  const UnifiedConfig config_;
  const UnifiedBatchLayout layout_;
  const AudioConverter audioConverter_;
  mutable EngineLock lock_{AppLogger("UnifiedOffline")};

  // Guarded by lock_.
  std::shared_ptr<const UnifiedModels> models_;
  std::shared_ptr<UnifiedRnntDecoder> rnntDecoder_;
  std::shared_ptr<const UnifiedMelExtractor> melExtractor_;
  std::vector<float> bufferedSamples_;
  uint64_t bufferGeneration_ = 0;  // changes whenever the buffer is dropped
  std::string lastTranscript_;
  std::vector<TokenTiming> lastTimings_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
  TranscriptCallback partialCallback_;
  StreamingPrediction encoderPrediction_;
};

}  // namespace sonveil
