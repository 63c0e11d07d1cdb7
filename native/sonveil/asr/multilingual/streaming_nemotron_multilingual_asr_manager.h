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
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_model_set.h"
#include "sonveil/asr/multilingual/multilingual_stream_state.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// The models, configuration and tokenizer of one variant folder, loaded once and adopted by
// several engines (StreamingNemotronMultilingualAsrManager::loadFromShared). It holds no stream
// state: each engine keeps its own caches, encoder state, decoder state, buffers and options.
struct SharedNemotronMultilingualModels {
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;
  std::shared_ptr<coreml::MLModel> decoderJoint;
  std::shared_ptr<coreml::MLModel> decoderJointArgmax;
  std::shared_ptr<coreml::MLModel> decoderJointNoEncProj;
  std::shared_ptr<coreml::MLModel> jointNoEncProjBatched;
  bool encoderIsStateful = false;
  NemotronMultilingualStreamingConfig config;
  std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;
  coreml::MLModelConfiguration mlConfiguration;
};

// Live multilingual recognizer on a cache-aware streaming Nemotron RNN-T model set. Audio (16 kHz
// mono, or PCM buffers it converts) is cut into chunks of config().chunkSamples(); each chunk
// passes an optional energy gate, the mel front end with the previous chunk's last mel frames in
// front, the encoder (state object or explicit cache tensors, steered by a language prompt id)
// and greedy transducer decoding on whichever decode models the folder offers. While a chunk is
// decoded, a worker prepares the next chunk's mel and encoder output.
//
// Operations block and are serialized: one mutex is held for each whole operation, so nothing
// interleaves at a prediction. The partial callback runs under it and must not call the engine.
//
// The engine runs a MultilingualModelSet (loaded once, read by every chunk), keeps the stream's
// state in the structs of multilingual_stream_state.h and decodes with MultilingualGreedyDecoder.
//
// A chunk is all or nothing: when it fails (a model error, a cancellation), tokens, timings,
// the detected language, decoder state, encoder caches or state, mel cache and the prepared next
// chunk are as before it, and the next call decodes it again from there. Only the statistics
// counters may have advanced.
class StreamingNemotronMultilingualAsrManager {
 public:
  using PartialCallback = std::function<void(const std::string&)>;
  // Sees every model call (model file stem, inputs) before it runs, on the calling thread:
  // the engine's, or the next-chunk worker's. For tests and tracing.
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
  using Statistics = MultilingualStatistics;

  // Width of a projected encoder frame and of the prediction network's output.
  static constexpr int64_t projectionWidth = MultilingualFrameArrays::projectionWidth;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  explicit StreamingNemotronMultilingualAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt);
  ~StreamingNemotronMultilingualAsrManager();
  StreamingNemotronMultilingualAsrManager(const StreamingNemotronMultilingualAsrManager&) = delete;
  StreamingNemotronMultilingualAsrManager& operator=(const StreamingNemotronMultilingualAsrManager&) = delete;

  NemotronMultilingualStreamingConfig config() const;
  coreml::MLModelConfiguration mlConfiguration() const;
  bool appendTerminalPunctuation() const;
  void setAppendTerminalPunctuation(bool enabled);
  Statistics statistics() const;
  // Frames scored per batched-joint call.
  int64_t jointNoEncProjBatchedK() const;
  // File stems of the loaded models, in loading order ("encoder", "decoder", ...).
  std::vector<std::string> loadedModelNames() const;
  int32_t lastToken() const;
  // Samples held and the index of the first one not yet decoded.
  struct BufferState {
    std::size_t samples = 0;
    std::size_t offset = 0;
  };
  BufferState audioBufferState() const;

  void setPartialCallback(PartialCallback callback);
  void setPredictionObserver(PredictionObserver observer);

  // Language: the prompt id follows the code; with the forced prefix
  // on, the prediction network is seeded with the language's tag token. Never throw.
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

  // Loads a variant folder: "metadata.json", "tokenizer.json", "encoder" and the optional decode
  // models as ".mlmodelc" or ".mlpackage" (compiled once, beside the package). Replaces the
  // configuration, resets prompt id and stream state, keeps the audio buffer and the tokens.
  void loadModels(const std::filesystem::path& folder, const platform::CancellationToken& cancel = {});

  void reset();
  void cleanup();
  void resetStates();

  // Converts and buffers; decodes nothing.
  void appendAudio(const AudioPCMBuffer& buffer);
  std::string process(const AudioPCMBuffer& buffer, const platform::CancellationToken& cancel = {});
  // Appends and decodes every whole chunk; returns "". Unloaded: notInitialized, nothing kept.
  std::string process(std::span<const float> samples, const platform::CancellationToken& cancel = {});
  // Decodes what is buffered as one last zero-padded chunk and returns the text.
  std::string finish(const platform::CancellationToken& cancel = {});
  FinishResult finishWithTokenTimings(const platform::CancellationToken& cancel = {});
  DecodeStats lastDecodeStats() const;
  std::string getPartialTranscript();
  std::vector<TokenTiming> getTokenTimings() const;

  // Shared models and variant download.
  // Loads a variant folder once; only the batched joint reads a compute-unit variable.
  static SharedNemotronMultilingualModels preloadShared(
      const std::filesystem::path& folder, std::optional<coreml::MLModelConfiguration> configuration = std::nullopt);
  // Adopts shared models: this engine's own stream state, options and buffers; no warm-up.
  void loadFromShared(const SharedNemotronMultilingualModels& shared);
  // Makes <to or the models directory>/nemotron-multilingual/<family>/<chunkMs>ms complete from
  // the hub (compiled bundles only) and returns it. A complete folder is used as it is, after
  // a repair of a tokenizer with a stray "<blank>" entry.
  static std::filesystem::path downloadVariant(const std::string& languageCode, int64_t chunkMs,
                                               const std::optional<std::filesystem::path>& to = std::nullopt,
                                               ProgressHandler progressHandler = nullptr,
                                               const platform::CancellationToken& cancel = {});
  static SharedNemotronMultilingualModels downloadAndPreloadShared(
      const std::string& languageCode, int64_t chunkMs, const std::optional<std::filesystem::path>& to = std::nullopt,
      std::optional<coreml::MLModelConfiguration> configuration = std::nullopt, ProgressHandler progressHandler = nullptr,
      const platform::CancellationToken& cancel = {});
  // "latin" for codes starting with en, es, fr, it, pt or de (any case), else "multilingual".
  static std::string languageDirectory(const std::string& languageCode);
  // A "<blank>" piece under a numeric id other than the configuration's blank; false on any
  // read or parse failure.
  static bool tokenizerHasCorruptBlankEntry(const std::filesystem::path& tokenizerPath,
                                            const std::filesystem::path& metadataPath);

  // The blank-span tracker's view, for tests and diagnostics.
  using RescueSpanState = MultilingualBlankSpanTracker::State;
  RescueSpanState rescueSpanState() const;

  // Capitalises the first letter and closes the text with "." (or "。" for zh / ja).
  static std::string tidyTerminalPunctuation(const std::string& text, const std::optional<std::string>& language);

  // Loading rules, shared with the other loaders of this engine: <stem>.mlmodelc in the folder,
  // else <stem>.mlpackage compiled on its first load and kept beside it. The optional form is
  // null when neither is there; the other fails then.
  static std::shared_ptr<coreml::MLModel> openOptionalModelBundle(const std::filesystem::path& folder,
                                                                  const std::string& stem,
                                                                  const coreml::MLModelConfiguration& configuration,
                                                                  const AppLogger& logger);
  static std::shared_ptr<coreml::MLModel> openModelBundle(const std::filesystem::path& folder, const std::string& stem,
                                                          const coreml::MLModelConfiguration& configuration,
                                                          const AppLogger& logger);
  static coreml::MLModelConfiguration computeUnitOverride(const std::string& name,
                                                          const coreml::MLModelConfiguration& base,
                                                          const AppLogger& logger);
  // Reusable output arrays for the fixed-shape outputs other than the fed-back states.
  static std::optional<coreml::MLPredictionOptions> makePredictionOptions(const coreml::MLModel* model);

 private:
  struct EncoderStage;
  struct ChunkSnapshot;

  std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const std::string& name, const coreml::MLModel& model,
                                                               std::map<std::string, coreml::MLFeatureValue> inputs,
                                                               const std::optional<coreml::MLPredictionOptions>& options,
                                                               const platform::CancellationToken& cancel,
                                                               coreml::MLState* state = nullptr) const;
  bool readyToDecode() const;
  void resetLocked();
  void resetStatesLocked();
  void clearModelsLocked();
  void loadLocked(const std::filesystem::path& folder, const platform::CancellationToken& cancel);
  // Reusable prediction options of every loaded model and the one-frame input buffers.
  void prepareStepResources();
  void warmupModels(const platform::CancellationToken& cancel);
  void applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel);
  void applyForcedPrefixLogged(const platform::CancellationToken& cancel);
  // Decodes one chunk and, when rescue tracking is on, feeds it to the tracker once `commit`
  // has taken it off the buffer (a failing rescue must not have it decoded a second time).
  void decodeTrackedChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                          const std::function<void()>& commit, const platform::CancellationToken& cancel);
  void processBuffered(const platform::CancellationToken& cancel);
  void processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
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
  // The loaded variant.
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
  Statistics stats_;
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
