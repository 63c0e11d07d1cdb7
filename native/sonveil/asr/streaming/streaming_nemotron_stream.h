#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"
#include "sonveil/asr/streaming/streaming_nemotron_models.h"
#include "sonveil/asr/streaming/streaming_prediction.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// One source on the English Nemotron 0.6B cache-aware streaming RNN-T models. Incoming buffers
// become 16 kHz mono samples, cut into chunks of config().chunkSamples(). Per chunk: log-mel
// features with the last frames of the previous chunk in front, one encoder call that hands its
// three caches on to the next chunk, and greedy decoding of every encoder frame (at most 10
// tokens per frame) with either the fused "decoder_joint" model or "decoder" then "joint". Token
// times are 80 ms encoder frames from the start of the stream.
//
// A chunk is all or nothing: caches, mel cache, decoder state, tokens, timings and the buffer
// change only when the whole chunk succeeded, so a failed chunk is retried by the next
// processing call from exactly the state it started from. Serialized as EngineLock describes.
class StreamingNemotronStream final : public StreamingRecognitionStream {
 public:
  struct FinishResult {
    std::string text;
    std::vector<TokenTiming> timings;
  };

  // Null models: audio is buffered, decoding fails with ASRError::notInitialized.
  explicit StreamingNemotronStream(std::shared_ptr<const StreamingNemotronModels> models);
  ~StreamingNemotronStream() override;

  // The models from now on, with their configuration and a mel front end for it. `freshState`
  // also starts fresh encoder caches and decoder state (a partly loaded set leaves the state to
  // the next reset). The buffer and the accumulated tokens stay.
  void useModels(std::shared_ptr<const StreamingNemotronModels> models, bool freshState);
  // reset(), then the models, mel front end and model state let go; the configuration stays.
  void release();

  NemotronStreamingConfig config() const;
  int processedChunks() const;
  int64_t absoluteFrameBase() const;

  void appendAudio(const AudioPCMBuffer& buffer) override;
  // Appends one buffer and decodes every full chunk. Unloaded: notInitialized, nothing kept.
  void process(const AudioPCMBuffer& buffer);
  void processBufferedAudio() override;
  // Decodes what is buffered as one last chunk filled up with zeros (more than one chunk's worth
  // is dropped), returns the transcript with the timings of its tokens and empties both; the
  // stream's caches, decoder state and times go on.
  FinishResult finishWithTokenTimings();
  StreamingRecognitionResult finish() override;
  // Back to a fresh stream: buffer, tokens, times and model state; models and callback stay.
  void reset() override;
  // Fresh encoder caches (length 1), no mel cache, zero decoder state, blank as last token.
  void resetStates();

  std::string getPartialTranscript() const;
  std::vector<TokenTiming> getTokenTimings() const;
  StreamingRecognitionResult partialResult() const override;
  // The callback receives the running transcript after every chunk that emitted a token (when a
  // tokenizer is loaded), on the processing thread after the stream's lock is released.
  void setPartialTranscriptCallback(TranscriptCallback callback) override;

  // Runs the encoder once on a fixed input from fresh caches: an int8 encoder can load and still
  // answer only zeros, and such an encoder cannot hear anything.
  bool encoderProducesNonZeroOutput();

  // Stand between the models and the stream: the encoder, and the call that yields the logits
  // (the joint or the fused model).
  void setEncoderPredictionForTesting(StreamingPrediction prediction);
  void setJointPredictionForTesting(StreamingPrediction prediction);

  // Building blocks of a chunk, stride-aware on their inputs.
  // float32 [1, melFeatures, totalMelFrames]: the mel cache at frame 0, the chunk's mel from
  // frame preEncodeCache on, zeros elsewhere.
  static coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& mel, const coreml::MLMultiArray* melCache,
                                                 const NemotronStreamingConfig& config);
  // The last min(F, preEncodeCache) frames of the mel.
  static coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& mel,
                                                 const NemotronStreamingConfig& config);
  // Frame `timeIndex` of a [1, D, T] encoder output as float32 [1, D, 1].
  static coreml::MLMultiArrayPtr extractEncoderStep(const coreml::MLMultiArray& encoded, int64_t timeIndex);
  // Time index 0 of a [1, H, U] decoder output as float32 [1, H, 1].
  static coreml::MLMultiArrayPtr sliceDecoderOutput(const coreml::MLMultiArray& decoderOutput);

 private:
  enum class ChunkOutcome { committed, superseded };

  void resetStatesLocked();
  void resetLocked();
  void requireLoaded() const;
  std::string transcriptLocked() const;
  // Runs one chunk from the current state and commits it; `superseded` when the state changed
  // while the models ran (the caller measures the buffer again).
  ChunkOutcome processChunk(EngineLock::Hold& hold, const std::vector<float>& chunk);

  const AppLogger logger_{"NemotronStreaming"};
  const AudioConverter audioConverter_;
  mutable EngineLock lock_{AppLogger("NemotronStreaming")};

  // Everything below is guarded by lock_.
  std::shared_ptr<const StreamingNemotronModels> models_;
  NemotronStreamingConfig config_;
  std::optional<NemotronMelExtractor> melExtractor_;
  std::vector<float> audioBuffer_;
  std::vector<int64_t> accumulatedTokenIds_;
  std::vector<TokenTiming> accumulatedTokenTimings_;
  int64_t absoluteFrameBase_ = 0;
  std::vector<TokenTiming> lastFinishTokenTimings_;
  EncoderCacheManager::Caches caches_;
  coreml::MLMultiArrayPtr melCache_;
  coreml::MLMultiArrayPtr hState_;
  coreml::MLMultiArrayPtr cState_;
  int32_t lastToken_ = 1024;
  int processedChunks_ = 0;
  TranscriptCallback partialCallback_;
  StreamingPrediction encoderPrediction_;
  StreamingPrediction jointPrediction_;
};

}  // namespace sonveil
