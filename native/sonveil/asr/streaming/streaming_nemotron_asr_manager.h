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
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"
#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"

namespace sonveil {

// Live English recognizer on the Nemotron 0.6B cache-aware streaming RNN-T model. Incoming
// buffers become 16 kHz mono samples, cut into chunks of config().chunkSamples(). Per chunk:
// log-mel features with the last frames of the previous chunk in front, one encoder call that
// hands its three caches on to the next chunk, and greedy decoding of every encoder frame (at
// most 10 tokens per frame) with either the fused "decoder_joint" model or "decoder" then
// "joint". Token times are 80 ms encoder frames from the start of the stream.
//
// A chunk is all or nothing: caches, mel cache, decoder state, tokens, timings and the buffer
// change only when the whole chunk succeeded, so a failed chunk is retried by the next
// processing call from exactly the state it started from. Serialized as EngineLock describes.
//
// Model folder: "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
// "tokenizer.json", optionally "decoder_joint.mlmodelc" and "metadata.json".
class StreamingNemotronAsrManager final : public LockedStreamingAsrManager {
 public:
  // Runs one model call; the default is the model's own prediction.
  using Prediction = EncoderPrediction;

  struct FinishResult {
    std::string text;
    std::vector<TokenTiming> timings;
  };

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  // Without a chunk size the 2240 ms repository is downloaded.
  explicit StreamingNemotronAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                       std::optional<NemotronChunkSize> requestedChunkSize = std::nullopt);
  ~StreamingNemotronAsrManager() override;

  NemotronStreamingConfig config() const;
  using LockedStreamingAsrManager::mlConfiguration;
  std::optional<NemotronChunkSize> requestedChunkSize() const { return requestedChunkSize_; }
  int processedChunks() const;
  int64_t absoluteFrameBase() const;

  // Loads configuration, mel front end, models and tokenizer from the folder, starts a fresh
  // stream state and probes the encoder (an all-zero answer fails the load with
  // ASRError::encoderInstantiationFailed). Accumulated tokens and the buffer stay. Downloads go
  // to the models directory / the repository folder of the requested chunk size.
  using LockedStreamingAsrManager::loadModels;
  void loadModels(const std::filesystem::path& folder) override;

  // Appends one buffer and decodes every full chunk; always returns "" (the transcript comes
  // through the callback and getPartialTranscript()). Unloaded: notInitialized, nothing kept.
  std::string process(const AudioPCMBuffer& audioBuffer);
  // finish(), with the timings of the tokens it returned the text of.
  FinishResult finishWithTokenTimings();
  std::vector<TokenTiming> getTokenTimings() const;
  // The callback receives the running transcript after every chunk that emitted a token (when
  // a tokenizer is loaded), on the processing thread after the engine's lock is released.
  void setPartialCallback(TranscriptCallback callback) { setPartialTranscriptCallback(std::move(callback)); }
  // Fresh encoder caches (length 1), no mel cache, zero decoder state, blank as last token.
  void resetStates();

  // StreamingAsrManager
  std::string displayName() const override;  // "Nemotron 0.6B (<chunkMs>ms)"
  void processBufferedAudio() override;
  // Decodes what is buffered as one last chunk filled up with zeros (more than one chunk's worth
  // is dropped) and returns the transcript; the stream's caches, decoder state and times go on.
  std::string finish() override;
  std::string getPartialTranscript() const override;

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
  // Index of the largest logit, the first of equal maxima; NaN never wins; 0 when none is
  // larger than -infinity.
  static int64_t findMaxIndex(const coreml::MLMultiArray& logits);
  // Application Support/Sonveil/Models
  static std::filesystem::path defaultModelsRoot();

  // Test seam around the call that yields the logits (the joint or the fused model); null
  // restores the model's own prediction. The encoder seam also covers the load-time probe.
  void setJointPredictionForTesting(Prediction prediction);

 private:
  enum class ChunkOutcome { committed, superseded };

  bool encoderProducesNonZeroOutput();
  void resetStatesLocked();
  void appendSamplesLocked(const std::vector<float>& samples) override;
  void resetLocked(EngineLock::Hold& hold) override;
  void releaseLocked(EngineLock::Hold& hold) override;
  void requireLoaded() const;
  // Runs one chunk from the current state and commits it; `superseded` when the state changed
  // while the models ran (the caller measures the buffer again).
  ChunkOutcome processChunk(EngineLock::Hold& hold, const std::vector<float>& chunk);

  const std::optional<NemotronChunkSize> requestedChunkSize_;

  // Everything below is guarded by lock_.
  std::optional<NemotronMelExtractor> melExtractor_;
  std::shared_ptr<coreml::MLModel> decoderJoint_;
  NemotronStreamingConfig config_;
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
  Prediction jointPrediction_;
};

}  // namespace sonveil
