#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/parakeet/token_timing.h"
#include "sonveil/asr/streaming/encoder_cache_manager.h"
#include "sonveil/asr/streaming/nemotron_mel_extractor.h"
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
  struct Statistics {
    uint64_t prepNanos = 0;
    uint64_t encNanos = 0;
    uint64_t decNanos = 0;
    int64_t chunkCount = 0;
    int64_t vadSkipCount = 0;
    int64_t specWindowsTotal = 0;
    int64_t specWindowsAllBlank = 0;
    int64_t specWindowsHitNonBlank = 0;
    int64_t detectedBlankSpanCount = 0;
    int64_t blankRescueCount = 0;
  };

  // Width of a projected encoder frame and of the prediction network's output.
  static constexpr int64_t projectionWidth = 640;
  static constexpr int kMaxSymbolsPerFrame = 10;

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
  // The trace line of a decode step the bias changed (without the line feed).
  static std::string biasFlipLine(const std::string& plainPiece, float plainLogit, const std::string& pickedPiece,
                                  float pickedLogit);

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

  // Blank-span rescue helpers.
  // Whether the text holds a letter, mark or number.
  static bool containsLexicalContent(const std::string& text);
  struct MergedTokens {
    std::vector<int64_t> ids;
    std::vector<TokenTiming> timings;
  };
  // Inserts rescued tokens into the live lists at the first rescued timing's place.
  static MergedTokens mergeRescuedTokens(std::vector<int64_t> liveIds, std::vector<TokenTiming> liveTimings,
                                         const std::vector<int64_t>& rescuedIds,
                                         const std::vector<TokenTiming>& rescuedTimings,
                                         const std::set<int64_t>& langTagTokenIds, double spanStartSec);
  // The tracker's view, for tests and diagnostics.
  struct RescueSpanState {
    int64_t frameCursor = 0;
    bool spanOpen = false;
    int64_t spanStartFrame = 0;
    int64_t spanLastSpeechFrame = 0;
    int64_t spanSpeechWindows = 0;
    int64_t spanPreRollFrames = 0;
    std::size_t spanAudioSamples = 0;
    bool spanOverflowed = false;
    std::size_t preRollTailSamples = 0;
  };
  RescueSpanState rescueSpanState() const;

  // Capitalises the first letter and closes the text with "." (or "。" for zh / ja).
  static std::string tidyTerminalPunctuation(const std::string& text, const std::optional<std::string>& language);

  // Loading rules, shared with the other loaders of this engine.
  static std::optional<std::filesystem::path> locateOptionalModelBundle(const std::filesystem::path& folder,
                                                                        const std::string& compiled,
                                                                        const std::string& uncompiled,
                                                                        const AppLogger& logger);
  static std::filesystem::path locateModelBundle(const std::filesystem::path& folder, const std::string& compiled,
                                                 const std::string& uncompiled, const AppLogger& logger);
  static coreml::MLModelConfiguration computeUnitOverride(const std::string& name,
                                                          const coreml::MLModelConfiguration& base,
                                                          const AppLogger& logger);
  // Reusable output arrays for the fixed-shape outputs other than the fed-back states.
  static std::optional<coreml::MLPredictionOptions> makePredictionOptions(const coreml::MLModel* model);

  // Array helpers of the chunk pipeline.
  static coreml::MLMultiArrayPtr prependMelCachePure(const coreml::MLMultiArray* melCache,
                                                     const coreml::MLMultiArray& chunkMel, int64_t totalMelFrames,
                                                     int64_t melFeatures, int64_t preEncodeCache);
  static coreml::MLMultiArrayPtr extractMelCachePure(const coreml::MLMultiArray& chunkMel, int64_t melFeatures,
                                                     int64_t preEncodeCache);
  // Frame t of "encoded" [1, D, T] / "encoder_proj" [1, T, P], Float32 or Float16, into a
  // Float32 buffer of D / P elements in storage order.
  static void fillEncoderStep(coreml::MLMultiArray& into, const coreml::MLMultiArray& encoded, int64_t timeIndex);
  static coreml::MLMultiArrayPtr extractEncoderStep(const coreml::MLMultiArray& encoded, int64_t timeIndex);
  static void fillEncoderProjStep(coreml::MLMultiArray& into, const coreml::MLMultiArray& proj, int64_t timeIndex);
  static coreml::MLMultiArrayPtr extractEncoderProjStep(const coreml::MLMultiArray& proj, int64_t timeIndex);
  static coreml::MLMultiArrayPtr sliceDecoderOutput(const coreml::MLMultiArray& decoderOutput);
  // The first index of the largest value; NaN never wins.
  static int64_t findMaxIndex(const coreml::MLMultiArray& logits);
  // The plain best class of row `row` of batched [1, K, 1, V] logits (Float16 or Float32,
  // through the strides): the lowest index of the highest score; blank when no score is above
  // the most negative finite float (all NaN).
  static int64_t windowRowArgmax(const coreml::MLMultiArray& logits, int64_t row, int64_t blank);

 private:
  struct Models;
  struct EncoderStage;
  struct ChunkSnapshot;
  struct DecodeState;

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
  void processBuffered(const platform::CancellationToken& cancel);
  void processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                    const platform::CancellationToken& cancel);
  void runChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                const platform::CancellationToken& cancel);
  ChunkSnapshot snapshot() const;
  void restore(ChunkSnapshot&& saved);
  // Messages of the per-frame steps; the drain of the speculative path names its own.
  struct StepMessages {
    const char* b3;
    const char* b2;
    const char* b1;
    const char* decoder;
    const char* joint;
    bool reusableBareOptions;
  };
  struct SymbolStep {
    int64_t token = 0;
    coreml::MLMultiArrayPtr h;
    coreml::MLMultiArrayPtr c;
  };
  static const StepMessages perFrameMessages;
  static const StepMessages drainMessages;

  coreml::MLMultiArrayPtr encoderStepOf(const coreml::MLMultiArray& encoded, int64_t frame);
  coreml::MLMultiArrayPtr projectionStepOf(const coreml::MLMultiArrayPtr& encoderProj, int64_t frame);
  // One prediction of the first decode path that applies (B3+B1, B2, B1, bare).
  SymbolStep runSymbolStep(const DecodeState& state, const coreml::MLMultiArrayPtr& encoderStep,
                           const coreml::MLMultiArrayPtr& projStep, bool freshTokenArrays, const StepMessages& messages,
                           const platform::CancellationToken& cancel);
  void decodeFrames(const coreml::MLMultiArray& encoded, const coreml::MLMultiArrayPtr& encoderProj, DecodeState& state,
                    const platform::CancellationToken& cancel);
  // Windows of K frames scored by the batched joint; hit frames drained per frame.
  void runSpeculativeBlankDecode(const coreml::MLMultiArray& encoded, const coreml::MLMultiArrayPtr& encoderProj,
                                 int64_t frames, DecodeState& state, const platform::CancellationToken& cancel);
  // The best token of row `row` of the batched joint's [1, K, 1, V] logits, bias included.
  int64_t windowRowChoice(const coreml::MLMultiArray& logits, int64_t row);
  void emitToken(int64_t token, int64_t frameInChunk, DecodeState& state, coreml::MLMultiArrayPtr h,
                 coreml::MLMultiArrayPtr c);
  void appendTokenTiming(int64_t token, int64_t frameInChunk);
  std::optional<std::string> tokenizerPiece(int64_t id) const;
  std::string decodeTranscriptLocked();
  bool rescueTrackingOn() const;
  void updateRescueSpans(std::span<const float> chunk, int64_t chunkStartFrame, const platform::CancellationToken& cancel);
  void closeSpanAndMaybeRescue(const platform::CancellationToken& cancel);
  void rescueDecode(const std::vector<float>& span, int64_t spanStartFrame, int64_t spanEndFrame,
                    const platform::CancellationToken& cancel);
  void resetStatesForRescue();
  void resetRescueState();
  void rebuildVocabularyBias();
  void loadLogitsStepDecoderForVocabulary();
  bool vocabularyBiasPrefersLogits() const;
  // The argmax of a logits-producing step, or a boosted vocabulary candidate that beats it.
  int64_t selectToken(const coreml::MLMultiArray& logits);
  // The bias rule on one row of `classes` scores, given its plain argmax.
  int64_t biasedChoice(int64_t plain, int64_t classes, const std::function<float(int64_t)>& logitAt);
  void traceBiasFlip(int64_t plain, int64_t picked, float plainLogit, float pickedLogit) const;

  const AppLogger logger_{"NemotronMultilingualStreaming"};
  const AudioConverter audioConverter_;
  mutable std::mutex mutex_;

  // Everything below is guarded by mutex_.
  std::optional<NemotronMelExtractor> melExtractor_;
  std::optional<NemotronMelExtractor> prefetchMelExtractor_;
  std::shared_ptr<coreml::MLModel> encoder_;
  std::shared_ptr<coreml::MLModel> decoder_;
  std::shared_ptr<coreml::MLModel> joint_;
  std::shared_ptr<coreml::MLModel> decoderJoint_;
  std::shared_ptr<coreml::MLModel> decoderJointArgmax_;
  std::shared_ptr<coreml::MLModel> decoderJointNoEncProj_;
  std::shared_ptr<coreml::MLModel> jointNoEncProjBatched_;
  int64_t jointNoEncProjBatchedK_ = 8;
  std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer_;
  NemotronMultilingualStreamingConfig config_;
  bool appendTerminalPunctuation_ = false;
  std::vector<float> audioBuffer_;
  std::size_t audioBufferOffset_ = 0;
  std::vector<int64_t> accumulatedTokenIds_;
  std::vector<CustomVocabularyTerm> vocabularyTerms_;
  std::unique_ptr<NemotronVocabularyBias> vocabularyBias_;
  std::optional<std::filesystem::path> modelDirectory_;
  std::vector<TokenTiming> accumulatedTokenTimings_;
  int64_t absoluteFrameBase_ = 0;
  std::vector<TokenTiming> lastFinishTokenTimings_;
  std::optional<std::string> firstDetectedLanguage_;
  EncoderCacheManager::Caches caches_;
  std::shared_ptr<coreml::MLState> encoderState_;
  coreml::MLMultiArrayPtr melCache_;
  coreml::MLMultiArrayPtr prefetchedMel_;
  std::optional<coreml::MLPredictionOptions> encoderPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> decoderPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> jointPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> decoderJointPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> decoderJointArgmaxPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> decoderJointNoEncProjPredictionOptions_;
  std::optional<coreml::MLPredictionOptions> jointNoEncProjBatchedPredictionOptions_;
  coreml::MLMultiArrayPtr encoderStepBuf_;
  coreml::MLMultiArrayPtr encoderProjStepBuf_;
  coreml::MLMultiArrayPtr tokenInputBuf_;
  coreml::MLMultiArrayPtr tokenLenBuf_;
  coreml::MLMultiArrayPtr encProjBatchReusable_;
  coreml::MLMultiArrayPtr prefetchedEncoded_;
  coreml::MLMultiArrayPtr prefetchedEncoderProj_;
  Statistics stats_;
  int64_t vadConsecutiveLowChunks_ = 0;
  int64_t rescueFrameCursor_ = 0;
  bool rescueSpanOpen_ = false;
  int64_t rescueSpanStartFrame_ = 0;
  int64_t rescueSpanLastSpeechFrame_ = 0;
  int64_t rescueSpanSpeechWindows_ = 0;
  int64_t rescueSpanPreRollFrames_ = 0;
  int64_t rescueSilentWindowRun_ = 0;
  std::vector<float> rescueSpanAudio_;
  bool rescueSpanOverflowed_ = false;
  std::vector<float> rescuePreRollTail_;
  bool inBlankRescue_ = false;
  coreml::MLMultiArrayPtr hState_;
  coreml::MLMultiArrayPtr cState_;
  int32_t lastToken_ = 13087;
  int32_t currentPromptId_ = 101;
  std::optional<std::string> currentLanguageCode_;
  bool useForcedPrefix_ = false;
  PartialCallback partialCallback_;
  int64_t processedChunks_ = 0;
  int64_t lastFinishTokenCount_ = 0;
  std::optional<std::string> lastFinishDetectedLanguage_;
  int64_t lastFinishProcessedChunks_ = 0;
  coreml::MLModelConfiguration mlConfiguration_;
  PredictionObserver predictionObserver_;
};

}  // namespace sonveil
