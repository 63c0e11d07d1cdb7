#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/asr/multilingual/multilingual_model_set.h"
#include "sonveil/asr/multilingual/multilingual_stream_state.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// One multilingual stream's decoding: the models as the stream runs them, the state it keeps from
// chunk to chunk, and the pipeline that takes one chunk through them. A chunk passes an optional
// energy gate, the mel front end with the previous chunk's last mel frames in front, the encoder
// (state object or explicit cache tensors, steered by the language's prompt id) and greedy
// transducer decoding on whichever decode models the set offers. While a chunk is decoded, a
// worker prepares the next chunk's mel and encoder output.
//
// A chunk is all or nothing: when it fails (a model error, a cancellation), tokens, timings,
// the detected language, decoder state, encoder caches or state, mel cache and the prepared next
// chunk are as before it, and the next call decodes it again from there. Only the statistics
// counters may have advanced.
//
// Not serialized itself: MultilingualStream holds its lock around every use. The state is open
// to the stream's other parts (the blank-span rescue, the custom vocabulary), which work on it.
class MultilingualChunkPipeline {
 public:
  using PartialCallback = std::function<void(const std::string&)>;
  // Sees every model call (model file stem, inputs) before it runs, on the calling thread:
  // the stream's, or the next-chunk worker's. For tests and tracing.
  using PredictionObserver = std::function<void(const std::string& model, const coreml::MLFeatureProvider& inputs)>;
  // What the encoder stage of one chunk gives: its outputs, the caches after it and the mel
  // frames kept for the next chunk.
  struct EncoderStage {
    coreml::MLMultiArrayPtr encoded;
    coreml::MLMultiArrayPtr encoderProj;
    EncoderCacheManager::Caches caches;
    coreml::MLMultiArrayPtr newMelCache;
  };

  // Logs through the stream's logger.
  explicit MultilingualChunkPipeline(const AppLogger& logger) : logger_(logger) {}

  // The models.
  MultilingualModelSet models;
  NemotronMultilingualStreamingConfig config;
  std::optional<NemotronMelExtractor> melExtractor;
  std::optional<NemotronMelExtractor> prefetchMelExtractor;  // the next-chunk worker's own
  MultilingualStepBuffers stepBuffers;
  // The state between chunks.
  MultilingualEncoderStream encoder;
  MultilingualDecoderState decoder;
  MultilingualTranscript transcript;
  int64_t vadConsecutiveLowChunks = 0;
  MultilingualStatistics stats;
  // What every chunk is decoded with.
  MultilingualLanguageSettings language;
  std::unique_ptr<NemotronVocabularyBias> bias;  // the custom vocabulary's, when any
  PartialCallback partialCallback;
  PredictionObserver observer;

  // Takes the record's models, configuration and tokenizer, with mel front ends for its bands and
  // an encoder state object of this stream's own; the prompt id and the next token go back to the
  // configuration's defaults. The batched joint's K is the record's, or 8 again for a folder's
  // load, unless the model declares it.
  void use(const SharedNemotronMultilingualModels& shared, bool sharedRecord);
  // Reusable prediction options of every model and the one-frame input buffers.
  void prepareStepResources();
  // Lets go of the models, the front ends and the model state.
  void release();
  // The mel front end, the encoder and a decode path are there.
  bool readyToDecode() const;
  // Fresh encoder caches or state, no mel cache or prepared chunk, zero decoder state and blank
  // as the next token; an array that cannot be made is thrown.
  void resetStatesForRescue();
  // Runs the encoder, one decoder set and the batched joint once on zeros; changes nothing.
  void warmupModels(const platform::CancellationToken& cancel);
  // With the forced prefix on and a language set, seeds the prediction network with the
  // language's tag token; a missing tag or decoder output is logged and skipped.
  void applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel);

  // One chunk through the pipeline, with the next chunk's samples to prepare meanwhile.
  void processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                    const platform::CancellationToken& cancel);
  // The transcript's text; a first language tag in it becomes the detected language.
  std::string transcriptText();
  // An emitted token's timing (none for a language tag), after the vocabulary bias saw it.
  void appendTokenTiming(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer);
  // The encoder's mel input from the kept mel frames and a chunk's mel, and the frames to keep
  // from a chunk's mel, with the configuration's sizes.
  coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& chunkMel) const;
  coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& chunkMel) const;
  // One model call, shown to the observer, with the given reusable options or fresh ones.
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const std::string& name, const coreml::MLModel& model,
                                                               std::map<std::string, coreml::MLFeatureValue> inputs,
                                                               const std::optional<coreml::MLPredictionOptions>& options,
                                                               const platform::CancellationToken& cancel,
                                                               coreml::MLState* state = nullptr) const;

  // Gate, mel, mel input and cache-tensor encoder of one chunk without touching a stream; none
  // when the gate holds the chunk back or an output is missing.
  static std::optional<EncoderStage> runPrepAndEncoderPure(
      std::span<const float> samples, coreml::MLMultiArrayPtr melCacheForPrepend, EncoderCacheManager::Caches caches,
      int32_t promptId, int64_t totalMelFrames, int64_t melFeatures, int64_t preEncodeCache,
      const NemotronMelExtractor& melExtractor, const coreml::MLModel& encoder,
      const PredictionObserver& observer = nullptr, const platform::CancellationToken& cancel = {});

 private:
  struct Snapshot;

  Snapshot snapshot() const;
  void restore(Snapshot&& saved);
  void runChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                const platform::CancellationToken& cancel);
  // The chunk's encoder output: prepared during the previous chunk, or run now.
  EncoderStage encodeChunk(std::span<const float> samples, const platform::CancellationToken& cancel);
  // Decodes the encoder frames into the transcript and returns the decoder state it reached;
  // `emitted` tells whether a token came out.
  MultilingualDecoderState decodeChunk(const EncoderStage& stage, bool& emitted,
                                       const platform::CancellationToken& cancel);

  const AppLogger& logger_;
};

}  // namespace sonveil
