#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/multilingual/multilingual_blank_span_rescue.h"
#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"
#include "sonveil/asr/multilingual/multilingual_chunk_pipeline.h"
#include "sonveil/asr/multilingual/multilingual_custom_vocabulary.h"
#include "sonveil/asr/multilingual/multilingual_stream_state.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// One source on a cache-aware streaming Nemotron RNN-T model set shared with other streams.
// Audio (16 kHz mono, or PCM buffers it converts) is buffered and cut into chunks of
// config().chunkSamples(); each chunk goes through the chunk pipeline (MultilingualChunkPipeline,
// which also holds the decoding state), then to the blank-span rescue's tracker
// (MultilingualBlankSpanRescue); the custom vocabulary (MultilingualCustomVocabulary) sets the
// pipeline's decoding bias. The stream itself keeps the audio buffer, the settings and what the
// last finish left, and serializes everything.
//
// Operations block and are serialized: one mutex is held for each whole operation, so nothing
// interleaves at a prediction. The partial callback runs under it and must not call the stream.
// A chunk is all or nothing (see MultilingualChunkPipeline).
class MultilingualStream final : public StreamingRecognitionStream {
 public:
  using PartialCallback = MultilingualChunkPipeline::PartialCallback;
  using PredictionObserver = MultilingualChunkPipeline::PredictionObserver;
  using EncoderStage = MultilingualChunkPipeline::EncoderStage;
  struct FinishResult {
    std::string text;
    std::vector<TokenTiming> timings;
  };
  struct DecodeStats {
    int64_t tokenCount = 0;
    std::optional<std::string> detectedLanguage;
    int64_t processedChunks = 0;
  };
  // Samples held and the index of the first one not yet decoded.
  struct BufferState {
    std::size_t samples = 0;
    std::size_t offset = 0;
  };
  // What tests and diagnostics read of a stream.
  struct Diagnostics {
    MultilingualStatistics statistics;
    int64_t jointNoEncProjBatchedK = 0;  // frames scored per batched-joint call
    std::vector<std::string> loadedModelNames;  // file stems, in loading order
    int32_t lastToken = 0;  // fed to the prediction network next
    BufferState audioBuffer;
    MultilingualBlankSpanTracker::State rescueSpan;
  };
  // How the stream came by its models.
  enum class Adoption {
    loadedFolder,  // a folder's whole load: the vocabulary bias is rebuilt for it
    sharedRecord,  // a record preloaded for several streams
    partialLoad,   // what a failed load got to: models and configuration, no fresh state
  };

  // Nothing loaded: audio is buffered, decoding fails with ASRError::notInitialized. The
  // configuration is the one later decode models for the vocabulary are loaded with.
  explicit MultilingualStream(coreml::MLModelConfiguration mlConfiguration);
  ~MultilingualStream() override;
  MultilingualStream(const MultilingualStream&) = delete;
  MultilingualStream& operator=(const MultilingualStream&) = delete;

  // Takes the record's models, configuration and tokenizer: the prompt id goes back to the
  // configuration's default, the stream state and model state start afresh (not after a partial
  // load), the audio buffer and the tokens stay. `folder` is where more models for the vocabulary
  // can be found (none for a shared record).
  void adopt(const SharedNemotronMultilingualModels& models, const std::optional<std::filesystem::path>& folder,
             Adoption adoption);
  // Runs the encoder, one decoder set and the batched joint once on zeros; changes nothing.
  void warmupModels(const platform::CancellationToken& cancel = {});
  // reset(), then the models and the model state let go.
  void release();

  NemotronMultilingualStreamingConfig config() const;
  coreml::MLModelConfiguration mlConfiguration() const;
  bool appendTerminalPunctuation() const;
  void setAppendTerminalPunctuation(bool enabled);
  Diagnostics diagnostics() const;

  void setPartialCallback(PartialCallback callback);
  void setPredictionObserver(PredictionObserver observer);

  // Language: the prompt id follows the code; with the forced prefix on, the prediction network
  // is seeded with the language's tag token. Never throw.
  void setLanguage(const std::optional<std::string>& code, const platform::CancellationToken& cancel = {});
  void setForcedPrefix(bool enabled, const platform::CancellationToken& cancel = {});
  bool forcedPrefixEnabled() const;
  // A value beyond 32 bits is refused with a warning.
  void setPromptId(int64_t promptId);
  int64_t promptId() const;
  std::optional<std::string> detectedLanguage() const;
  // The seeding itself; a failure is thrown.
  void applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel = {});

  // Custom vocabulary: the terms' tokens get a logit bonus at every logits-producing decode step.
  // Stored and applied at once when a tokenizer is loaded, else at the next load. Never throws.
  void setCustomVocabulary(std::vector<CustomVocabularyTerm> terms);
  bool vocabularyBiasActive() const;
  // Rebuilds or clears the bias from the stored terms and the loaded tokenizer.
  void rebuildVocabularyBias();

  // Converts and buffers; decodes nothing.
  void appendAudio(const AudioPCMBuffer& buffer) override;
  // Appends and decodes every whole chunk. Unloaded: notInitialized, nothing kept.
  void process(std::span<const float> samples, const platform::CancellationToken& cancel = {});
  void process(const AudioPCMBuffer& buffer, const platform::CancellationToken& cancel = {});
  void processBufferedAudio() override { process(std::span<const float>()); }
  // One chunk through the pipeline, with the next chunk's samples to prepare meanwhile.
  void processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                    const platform::CancellationToken& cancel = {});
  // Decodes what is buffered as one last zero-padded chunk and returns the text with the timings.
  FinishResult finishWithTokenTimings(const platform::CancellationToken& cancel = {});
  StreamingRecognitionResult finish() override;
  DecodeStats lastDecodeStats() const;
  // The transcript so far; a first language tag in it becomes the detected language.
  std::string getPartialTranscript();
  std::vector<TokenTiming> getTokenTimings() const;
  StreamingRecognitionResult partialResult() const override;
  void setPartialTranscriptCallback(TranscriptCallback callback) override { setPartialCallback(std::move(callback)); }

  // Back to a fresh stream on the same models (the forced prefix seeded again when on).
  void reset() override;
  // Fresh encoder caches or state, decoder state and rescue tracking.
  void resetStates();
  // Clears the blank-span tracker and both rescue counters.
  void resetRescueState();

  // The pipeline's steps under the stream's lock (see MultilingualChunkPipeline).
  void appendTokenTiming(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer);
  coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& chunkMel) const;
  coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& chunkMel) const;

 private:
  void resetLocked();
  void resetStatesLocked();
  void applyForcedPrefixLogged(const platform::CancellationToken& cancel);
  void processBuffered(const platform::CancellationToken& cancel);

  const AppLogger logger_{"NemotronMultilingualStreaming"};
  const AudioConverter audioConverter_;
  mutable std::mutex mutex_;

  // Everything below is guarded by mutex_.
  MultilingualChunkPipeline pipeline_{logger_};
  MultilingualBlankSpanRescue rescue_{logger_};
  MultilingualCustomVocabulary vocabulary_{logger_};
  std::optional<std::filesystem::path> modelDirectory_;
  coreml::MLModelConfiguration mlConfiguration_;
  MultilingualAudioBuffer audio_;
  MultilingualFinishRecord lastFinish_;
  bool appendTerminalPunctuation_ = false;
};

}  // namespace sonveil
