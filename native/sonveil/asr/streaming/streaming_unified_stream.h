#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// One source on the Parakeet Unified 0.6B streaming encoder. Each window is left context + one
// chunk + right context (UnifiedStreamingWindower); only frames no earlier window decoded and
// that are not the window's right context are decoded, with the decoder state running on across
// windows. The right context is decoded by the next window, or by finish()'s final window. The
// sample buffer keeps one window before the end of the last planned window.
//
// With a vocabulary (boosting mode) decoded tokens wait, with their audio, until 15 s of audio
// has gathered; then the finished words are rescored as one segment and committed.
//
// Serialized as EngineLock describes: the lock is released while the encoder predicts or the
// session rescores, so appendAudio never waits for them. Callers let one
// processBufferedAudio()/finish() end before the next. A failed window counts as planned and is
// not retried; after a decoder error its frames count as decoded.
class StreamingUnifiedStream final : public StreamingRecognitionStream {
 public:
  static constexpr double vocabSegmentSeconds = 15.0;
  static constexpr double vocabPreRollSeconds = 1.0;

  // Null models: audio is buffered, processing fails with ASRError::notInitialized. `config`
  // must have passed UnifiedConfig::validate().
  StreamingUnifiedStream(std::shared_ptr<const UnifiedModels> models, const UnifiedConfig& config);
  ~StreamingUnifiedStream() override;

  // The models from now on (null: none), with a decoder of this stream's own on them.
  void useModels(std::shared_ptr<const UnifiedModels> models);
  // reset(), then the models and the decoder let go.
  void release();

  // Turns boosting mode on (or replaces the session); commits the plain transcript so far.
  void useVocabularyBoosting(std::shared_ptr<const VocabularyBoostingSession> session);

  void appendAudio(const AudioPCMBuffer& buffer) override;
  void processBufferedAudio() override;
  // Plans the last window without hold-back, rescores the rest and returns the result.
  StreamingRecognitionResult finish() override;
  // Back to sample 0: buffer, windows, decoder, transcript and timings fresh; models, session
  // and callback stay.
  void reset() override;
  StreamingRecognitionResult partialResult() const override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override;

  std::string getPartialTranscript() const;
  // Timings of the tokens decoded since the last call (stream seconds); empties them.
  std::vector<TokenTiming> consumeTokenTimings();

  // Where the stream's audio stands: the retained samples, the audio held for rescoring and the
  // first encoder frame not decoded yet.
  struct BufferState {
    int64_t samplesGlobalStart = 0;
    int64_t samplesCount = 0;
    int64_t vocabAudioGlobalStart = 0;
    int64_t vocabAudioCount = 0;
    int64_t decodedFrames = 0;
  };
  BufferState bufferState() const;

  // Where the next segment is cut: everything when forced, else before the last word (none when
  // only one word waits).
  static std::optional<std::size_t> vocabSegmentCut(const std::vector<TokenTiming>& timings, bool force);
  // The timings that start at or after the segment start, moved to segment time.
  static std::vector<TokenTiming> segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                      double segmentStartSeconds);

  void setEncoderPredictionForTesting(StreamingPrediction prediction);
  // Drops retained samples beyond what trimming would, so that a planned window can lie outside.
  void dropSamplesForTesting(int64_t count);

 private:
  friend class StreamingUnifiedAsrManager;

  void process(bool isFinal);
  void processWindow(EngineLock::Hold& hold, const UnifiedStreamingWindower::WindowPlan& plan);
  std::string currentTranscript() const;
  void trimSamples();
  void maybeRescoreSegment(EngineLock::Hold& hold, bool force);
  void dropVocabAudio(int64_t count);
  void resetLocked(EngineLock::Hold& hold);

  const UnifiedConfig config_;
  const AudioConverter audioConverter_;
  mutable EngineLock lock_{AppLogger("UnifiedStreaming")};

  // Guarded by lock_.
  std::shared_ptr<const UnifiedModels> models_;
  std::shared_ptr<const UnifiedMelExtractor> melExtractor_;
  std::shared_ptr<UnifiedRnntDecoder> rnntDecoder_;
  std::vector<float> samples_;
  int64_t samplesGlobalStart_ = 0;
  UnifiedStreamingWindower windower_;
  std::string transcriptCache_;
  std::vector<TokenTiming> pendingTokenTimings_;
  std::vector<TokenTiming> resultTimings_;  // since the last finish or reset, for the result record
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
  std::string rescoredTranscript_;
  std::vector<TokenTiming> vocabTimings_;
  std::vector<float> vocabAudio_;
  int64_t vocabAudioGlobalStart_ = 0;
  TranscriptCallback partialCallback_;
  StreamingPrediction encoderPrediction_;
};

}  // namespace sonveil
