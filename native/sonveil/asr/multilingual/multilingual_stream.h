#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"
#include "sonveil/asr/multilingual/multilingual_model_set.h"
#include "sonveil/asr/multilingual/multilingual_stream_state.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// One source on a cache-aware streaming Nemotron RNN-T model set shared with other streams.
// Audio (16 kHz mono, or PCM buffers it converts) is cut into chunks of config().chunkSamples();
// each chunk passes an optional energy gate, the mel front end with the previous chunk's last mel
// frames in front, the encoder (state object or explicit cache tensors, steered by a language
// prompt id) and greedy transducer decoding on whichever decode models the set offers. While a
// chunk is decoded, a worker prepares the next chunk's mel and encoder output.
//
// The stream reads the shared models (SharedNemotronMultilingualModels) through a
// MultilingualModelSet with its own prediction options, keeps its state in the structs of
// multilingual_stream_state.h and decodes with MultilingualGreedyDecoder.
//
// Operations block and are serialized: one mutex is held for each whole operation, so nothing
// interleaves at a prediction. The partial callback runs under it and must not call the stream.
//
// A chunk is all or nothing: when it fails (a model error, a cancellation), tokens, timings,
// the detected language, decoder state, encoder caches or state, mel cache and the prepared next
// chunk are as before it, and the next call decodes it again from there. Only the statistics
// counters may have advanced.
class MultilingualStream final : public StreamingRecognitionStream {
 public:
  using PartialCallback = std::function<void(const std::string&)>;
  // Sees every model call (model file stem, inputs) before it runs, on the calling thread:
  // the stream's, or the next-chunk worker's. For tests and tracing.
  using PredictionObserver = std::function<void(const std::string& model, const coreml::MLFeatureProvider& inputs)>;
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
  // What the encoder stage of one chunk gives: its outputs, the caches after it and the mel
  // frames kept for the next chunk.
  struct EncoderStage {
    coreml::MLMultiArrayPtr encoded;
    coreml::MLMultiArrayPtr encoderProj;
    EncoderCacheManager::Caches caches;
    coreml::MLMultiArrayPtr newMelCache;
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
  MultilingualStatistics statistics() const;
  int64_t jointNoEncProjBatchedK() const;
  std::vector<std::string> loadedModelNames() const;
  int32_t lastToken() const;
  BufferState audioBufferState() const;
  MultilingualBlankSpanTracker::State rescueSpanState() const;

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

  // Custom vocabulary: the terms' tokens get a logit bonus at every logits-producing decode step.
  // Stored and applied at once when a tokenizer is loaded, else at the next load. Never throws.
  void setCustomVocabulary(std::vector<CustomVocabularyTerm> terms);
  bool vocabularyBiasActive() const;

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

  // An emitted token's timing (none for a language tag), after the vocabulary bias saw it.
  void appendTokenTiming(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer);
  // The encoder's mel input from the kept mel frames and a chunk's mel, and the frames to keep
  // from a chunk's mel, with the configuration's sizes.
  coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& chunkMel) const;
  coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& chunkMel) const;

  // Capitalises the first letter and closes the text with "." (or "。" for zh / ja).
  static std::string tidyTerminalPunctuation(const std::string& text, const std::optional<std::string>& language);
  // Gate, mel, mel input and cache-tensor encoder of one chunk without touching a stream; none
  // when the gate holds the chunk back or an output is missing.
  static std::optional<EncoderStage> runPrepAndEncoderPure(
      std::span<const float> samples, coreml::MLMultiArrayPtr melCacheForPrepend, EncoderCacheManager::Caches caches,
      int32_t promptId, int64_t totalMelFrames, int64_t melFeatures, int64_t preEncodeCache,
      const NemotronMelExtractor& melExtractor, const coreml::MLModel& encoder,
      const PredictionObserver& observer = nullptr, const platform::CancellationToken& cancel = {});

 private:
  // The engine keeps its own names for the steps it runs on its one stream.
  friend class StreamingNemotronMultilingualAsrManager;

  struct ChunkSnapshot;

  std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const std::string& name, const coreml::MLModel& model,
                                                               std::map<std::string, coreml::MLFeatureValue> inputs,
                                                               const std::optional<coreml::MLPredictionOptions>& options,
                                                               const platform::CancellationToken& cancel,
                                                               coreml::MLState* state = nullptr) const;
  bool readyToDecode() const;
  void resetLocked();
  void resetStatesLocked();
  // Reusable prediction options of every model and the one-frame input buffers.
  void prepareStepResources();
  void applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel);
  void applyForcedPrefixLogged(const platform::CancellationToken& cancel);
  // Decodes one chunk and, when rescue tracking is on, feeds it to the tracker once `commit`
  // has taken it off the buffer (a failing rescue must not have it decoded a second time).
  void decodeTrackedChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                          const std::function<void()>& commit, const platform::CancellationToken& cancel);
  void processBuffered(const platform::CancellationToken& cancel);
  void processChunkLocked(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                          const platform::CancellationToken& cancel);
  void runChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                const platform::CancellationToken& cancel);
  // The chunk's encoder output: prepared during the previous chunk, or run now.
  EncoderStage encodeChunk(std::span<const float> samples, const platform::CancellationToken& cancel);
  // Decodes the encoder frames into the transcript and returns the decoder state it reached;
  // `emitted` tells whether a token came out.
  MultilingualDecoderState decodeChunk(const EncoderStage& stage, bool& emitted, const platform::CancellationToken& cancel);
  ChunkSnapshot snapshot() const;
  void restore(ChunkSnapshot&& saved);
  std::string decodeTranscriptLocked();
  bool rescueTrackingOn() const;
  void updateRescueSpans(std::span<const float> chunk, int64_t chunkStartFrame, const platform::CancellationToken& cancel);
  void closeSpanAndMaybeRescue(const platform::CancellationToken& cancel);
  void maybeRescue(const MultilingualBlankSpanTracker::Span& span, const platform::CancellationToken& cancel);
  void rescueDecode(const std::vector<float>& span, int64_t spanStartFrame, int64_t spanEndFrame,
                    const platform::CancellationToken& cancel);
  void resetStatesForRescue();
  void resetRescueState();
  void rebuildVocabularyBias();
  void loadLogitsStepDecoderForVocabulary();

  const AppLogger logger_{"NemotronMultilingualStreaming"};
  const AudioConverter audioConverter_;
  mutable std::mutex mutex_;

  // Everything below is guarded by mutex_.
  // The models.
  std::optional<NemotronMelExtractor> melExtractor_;
  std::optional<NemotronMelExtractor> prefetchMelExtractor_;
  MultilingualModelSet models_;
  NemotronMultilingualStreamingConfig config_;
  std::optional<std::filesystem::path> modelDirectory_;
  coreml::MLModelConfiguration mlConfiguration_;
  // The stream.
  MultilingualAudioBuffer audio_;
  MultilingualEncoderStream encoderStream_;
  MultilingualDecoderState decoderState_;
  MultilingualTranscript transcript_;
  MultilingualFinishRecord lastFinish_;
  MultilingualStepBuffers stepBuffers_;
  MultilingualBlankSpanTracker rescueTracker_;
  bool inBlankRescue_ = false;
  int64_t vadConsecutiveLowChunks_ = 0;
  MultilingualStatistics stats_;
  // Settings.
  bool appendTerminalPunctuation_ = false;
  int32_t currentPromptId_ = 101;
  std::optional<std::string> currentLanguageCode_;
  bool useForcedPrefix_ = false;
  std::vector<CustomVocabularyTerm> vocabularyTerms_;
  std::unique_ptr<NemotronVocabularyBias> vocabularyBias_;
  PartialCallback partialCallback_;
  PredictionObserver predictionObserver_;
};

}  // namespace sonveil
