#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"

namespace sonveil {

// Live multilingual recognizer on a cache-aware streaming Nemotron RNN-T model set, as one
// object: the models of a variant folder (loaded here, or adopted from a record preloaded for
// several engines) and one stream on them (MultilingualStream, with its chunk pipeline, rescue and
// vocabulary). For several sources on one set of models, use MultilingualStreamingAdapter.
//
// The array steps of the chunk pipeline are MultilingualFrameArrays', whose names the engine
// answers to as well: prependMelCachePure, extractMelCachePure, fillEncoderStep,
// extractEncoderStep, fillEncoderProjStep, extractEncoderProjStep, sliceDecoderOutput,
// findMaxIndex and projectionWidth.
class StreamingNemotronMultilingualAsrManager : public MultilingualFrameArrays {
 public:
  using PartialCallback = MultilingualStream::PartialCallback;
  using PredictionObserver = MultilingualStream::PredictionObserver;
  using FinishResult = MultilingualStream::FinishResult;
  using DecodeStats = MultilingualStream::DecodeStats;
  using BufferState = MultilingualStream::BufferState;
  using EncoderStage = MultilingualStream::EncoderStage;
  using Statistics = MultilingualStatistics;
  using RescueSpanState = MultilingualBlankSpanTracker::State;
  using MergedTokens = MultilingualBlankSpanTracker::MergedTokens;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  explicit StreamingNemotronMultilingualAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt);
  ~StreamingNemotronMultilingualAsrManager();
  StreamingNemotronMultilingualAsrManager(const StreamingNemotronMultilingualAsrManager&) = delete;
  StreamingNemotronMultilingualAsrManager& operator=(const StreamingNemotronMultilingualAsrManager&) = delete;

  NemotronMultilingualStreamingConfig config() const { return stream_.config(); }
  coreml::MLModelConfiguration mlConfiguration() const { return stream_.mlConfiguration(); }
  bool appendTerminalPunctuation() const { return stream_.appendTerminalPunctuation(); }
  void setAppendTerminalPunctuation(bool enabled) { stream_.setAppendTerminalPunctuation(enabled); }
  Statistics statistics() const { return stream_.diagnostics().statistics; }
  // Frames scored per batched-joint call.
  int64_t jointNoEncProjBatchedK() const { return stream_.diagnostics().jointNoEncProjBatchedK; }
  // File stems of the loaded models, in loading order ("encoder", "decoder", ...).
  std::vector<std::string> loadedModelNames() const { return stream_.diagnostics().loadedModelNames; }
  int32_t lastToken() const { return stream_.diagnostics().lastToken; }
  BufferState audioBufferState() const { return stream_.diagnostics().audioBuffer; }
  RescueSpanState rescueSpanState() const { return stream_.diagnostics().rescueSpan; }

  void setPartialCallback(PartialCallback callback) { stream_.setPartialCallback(std::move(callback)); }
  void setPredictionObserver(PredictionObserver observer) { stream_.setPredictionObserver(std::move(observer)); }

  void setLanguage(const std::optional<std::string>& code, const platform::CancellationToken& cancel = {}) {
    stream_.setLanguage(code, cancel);
  }
  void setForcedPrefix(bool enabled, const platform::CancellationToken& cancel = {}) {
    stream_.setForcedPrefix(enabled, cancel);
  }
  bool forcedPrefixEnabled() const { return stream_.forcedPrefixEnabled(); }
  // Seeds the prediction network with the language's tag token when the forced prefix is on and
  // a language is set; a failure is thrown.
  void applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel = {}) {
    stream_.applyForcedPrefixIfNeeded(cancel);
  }
  void setPromptId(int64_t promptId) { stream_.setPromptId(promptId); }
  int64_t promptId() const { return stream_.promptId(); }
  std::optional<std::string> detectedLanguage() const { return stream_.detectedLanguage(); }

  void setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) { stream_.setCustomVocabulary(std::move(terms)); }
  bool vocabularyBiasActive() const { return stream_.vocabularyBiasActive(); }
  void rebuildVocabularyBias() { stream_.rebuildVocabularyBias(); }

  // Loads a variant folder: "metadata.json", "tokenizer.json", "encoder" and the optional decode
  // models as ".mlmodelc" or ".mlpackage" (compiled once, beside the package), then warms them up.
  // Replaces the configuration, resets prompt id and stream state, keeps the audio buffer and the
  // tokens. What loaded before a failure stays (with the configuration); a missing or broken
  // "metadata.json" changes nothing.
  void loadModels(const std::filesystem::path& folder, const platform::CancellationToken& cancel = {});

  void reset() { stream_.reset(); }
  // Resets the stream, releases the models and logs
  // "StreamingNemotronMultilingualAsrManager resources cleaned up".
  void cleanup();
  void resetStates() { stream_.resetStates(); }
  void resetRescueState() { stream_.resetRescueState(); }

  void appendAudio(const AudioPCMBuffer& buffer) { stream_.appendAudio(buffer); }
  std::string process(const AudioPCMBuffer& buffer, const platform::CancellationToken& cancel = {});
  // Appends and decodes every whole chunk; returns "". Unloaded: notInitialized, nothing kept.
  std::string process(std::span<const float> samples, const platform::CancellationToken& cancel = {});
  void processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                    const platform::CancellationToken& cancel = {}) {
    stream_.processChunk(samples, std::move(nextChunkSamples), cancel);
  }
  // Decodes what is buffered as one last zero-padded chunk and returns the text.
  std::string finish(const platform::CancellationToken& cancel = {}) { return finishWithTokenTimings(cancel).text; }
  FinishResult finishWithTokenTimings(const platform::CancellationToken& cancel = {}) {
    return stream_.finishWithTokenTimings(cancel);
  }
  DecodeStats lastDecodeStats() const { return stream_.lastDecodeStats(); }
  std::string getPartialTranscript() { return stream_.getPartialTranscript(); }
  std::vector<TokenTiming> getTokenTimings() const { return stream_.getTokenTimings(); }

  // Emission helpers: a token's timing (after the vocabulary bias saw it), and the text of one
  // id (a language tag in brackets, else its decoded text; none when empty).
  void appendTokenTiming(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer) {
    stream_.appendTokenTiming(token, frameInChunk, tokenizer);
  }
  static std::optional<std::string> tokenizerPiece(int64_t id, const NemotronMultilingualTokenizer& tokenizer) {
    return MultilingualTranscript::tokenizerPiece(tokenizer, id);
  }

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

  // Capitalises the first letter and closes the text with "." (or "。" for zh / ja).
  static std::string tidyTerminalPunctuation(const std::string& text, const std::optional<std::string>& language) {
    return MultilingualTranscript::tidyTerminalPunctuation(text, language);
  }

  // Loading rules (MultilingualModelFiles'), logged as the engine logs.
  std::optional<std::filesystem::path> locateOptionalModelBundle(const std::filesystem::path& folder,
                                                                 const std::string& compiled,
                                                                 const std::string& uncompiled) const;
  static coreml::MLModelConfiguration computeUnitOverride(const std::string& name,
                                                          const coreml::MLModelConfiguration& base,
                                                          const AppLogger& logger);
  static std::optional<coreml::MLPredictionOptions> makePredictionOptions(const coreml::MLModel* model);

  // The chunk pipeline's steps on this engine's stream.
  coreml::MLMultiArrayPtr prependMelCache(const coreml::MLMultiArray& chunkMel) const {
    return stream_.prependMelCache(chunkMel);
  }
  coreml::MLMultiArrayPtr extractMelCache(const coreml::MLMultiArray& chunkMel) const {
    return stream_.extractMelCache(chunkMel);
  }
  static std::optional<EncoderStage> runPrepAndEncoderPure(
      std::span<const float> samples, coreml::MLMultiArrayPtr melCacheForPrepend, EncoderCacheManager::Caches caches,
      int32_t promptId, int64_t totalMelFrames, int64_t melFeatures, int64_t preEncodeCache,
      const NemotronMelExtractor& melExtractor, const coreml::MLModel& encoder,
      const platform::CancellationToken& cancel = {}) {
    return MultilingualChunkPipeline::runPrepAndEncoderPure(samples, std::move(melCacheForPrepend), std::move(caches),
                                                            promptId, totalMelFrames, melFeatures, preEncodeCache,
                                                            melExtractor, encoder, nullptr, cancel);
  }

  // Blank-span rescue (MultilingualBlankSpanTracker's).
  static bool containsLexicalContent(const std::string& text) {
    return MultilingualBlankSpanTracker::containsLexicalContent(text);
  }
  static MergedTokens mergeRescuedTokens(std::vector<int64_t> liveIds, std::vector<TokenTiming> liveTimings,
                                         const std::vector<int64_t>& rescuedIds,
                                         const std::vector<TokenTiming>& rescuedTimings,
                                         const std::set<int64_t>& langTagTokenIds, double spanStartSec) {
    return MultilingualBlankSpanTracker::mergeRescuedTokens(std::move(liveIds), std::move(liveTimings), rescuedIds,
                                                            rescuedTimings, langTagTokenIds, spanStartSec);
  }

 private:
  const AppLogger logger_{"NemotronMultilingualStreaming"};
  MultilingualStream stream_;
};

}  // namespace sonveil
