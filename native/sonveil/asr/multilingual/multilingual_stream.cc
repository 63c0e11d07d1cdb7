#include "sonveil/asr/multilingual/multilingual_stream.h"

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

namespace multilingual {

MLMultiArrayPtr zeroFloatArray(const MLMultiArray::Shape& shape) { return MLMultiArray::make(shape, DataType::Float32); }

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const Observer& observer, const std::string& name,
                                                             const coreml::MLModel& model,
                                                             std::map<std::string, MLFeatureValue> inputs,
                                                             const std::optional<coreml::MLPredictionOptions>& options,
                                                             const platform::CancellationToken& cancel,
                                                             coreml::MLState* state) {
  const coreml::MLDictionaryFeatureProvider provider(std::move(inputs));
  if (observer) observer(name, provider);
  cancel.checkCancelled();
  coreml::MLPredictionOptions run = options ? *options : coreml::MLPredictionOptions();
  run.cancellation = cancel;
  return state ? model.prediction(provider, *state, run) : model.prediction(provider, run);
}

}  // namespace multilingual

MultilingualStream::MultilingualStream(coreml::MLModelConfiguration mlConfiguration)
    : mlConfiguration_(std::move(mlConfiguration)) {}

MultilingualStream::~MultilingualStream() = default;

// MARK: - Models

void MultilingualStream::adopt(const SharedNemotronMultilingualModels& models,
                               const std::optional<std::filesystem::path>& folder, Adoption adoption) {
  Lock lock(mutex_);
  mlConfiguration_ = models.mlConfiguration;
  modelDirectory_ = folder;
  config_ = models.config;
  decoderState_.token = static_cast<int32_t>(config_.blankIdx);
  currentPromptId_ = static_cast<int32_t>(config_.defaultPromptId);
  melExtractor_ = NemotronMelExtractor::standard(static_cast<int>(config_.melFeatures));
  prefetchMelExtractor_ = NemotronMelExtractor::standard(static_cast<int>(config_.melFeatures));
  models_.use(models);
  // A record's K comes with its batched joint; a folder's load starts again from 8.
  if (adoption != Adoption::sharedRecord) models_.batchedK = 8;
  if (const std::optional<int64_t> k = models_.declaredBatchWidth()) models_.batchedK = *k;
  // The state object is this stream's own.
  encoderStream_.state = models_.encoderIsStateful() ? models_.encoder->makeState() : nullptr;
  if (adoption == Adoption::partialLoad) return;
  if (adoption == Adoption::loadedFolder) rebuildVocabularyBias();
  resetStatesLocked();
  prepareStepResources();
}

void MultilingualStream::prepareStepResources() {
  models_.forEachModel([&](const char*, MultilingualModel& model) {
    model.options = MultilingualModelFiles::makePredictionOptions(model.model.get());
  });
  // A buffer that cannot be made is left as it was; the steps then make their own arrays.
  auto buffer = [](const MLMultiArray::Shape& shape, DataType type) -> MLMultiArrayPtr {
    try {
      return MLMultiArray::make(shape, type);
    } catch (const std::exception&) {
      return nullptr;
    }
  };
  stepBuffers_.encoderStep = buffer({1, config_.encoderDim, 1}, DataType::Float32);
  stepBuffers_.encoderProjStep = buffer({1, 1, MultilingualFrameArrays::projectionWidth}, DataType::Float32);
  if (auto token = buffer({1, 1}, DataType::Int32)) stepBuffers_.tokenInput = token;
  if (auto length = buffer({1}, DataType::Int32)) {
    length->data<int32_t>()[0] = 1;
    stepBuffers_.tokenLength = length;
  }
}

void MultilingualStream::release() {
  Lock lock(mutex_);
  resetLocked();
  melExtractor_.reset();
  prefetchMelExtractor_.reset();
  models_.clearModels();
  encoderStream_.caches = {};
  encoderStream_.melCache.reset();
  decoderState_.h.reset();
  decoderState_.c.reset();
}

// MARK: - Warm-up

void MultilingualStream::warmupModels(const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  const EncoderCacheManager::Caches& caches = encoderStream_.caches;
  if (!models_.encoder || !caches.complete() || !decoderState_.h || !decoderState_.c) return;
  auto attempt = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception&) {
      // A warm-up run that fails changes nothing; the real chunk reports its own errors.
    }
  };
  constexpr int64_t width = MultilingualFrameArrays::projectionWidth;
  attempt([&] {
    auto mel = MLMultiArray::make({1, config_.melFeatures, config_.totalMelFrames}, DataType::Float32);
    predict("encoder", *models_.encoder,
            {{"mel", MLFeatureValue(mel)},
             {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
             {"cache_channel", MLFeatureValue(caches.channel)},
             {"cache_time", MLFeatureValue(caches.time)},
             {"cache_len", MLFeatureValue(caches.len)},
             {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, currentPromptId_))}},
            std::nullopt, cancel);
  });
  MLMultiArrayPtr token, tokenLength, frame;
  try {
    token = multilingual::int32Array({1, 1}, static_cast<int32_t>(config_.blankIdx));
    tokenLength = multilingual::int32Array({1}, 1);
    frame = multilingual::zeroFloatArray({1, config_.encoderDim, 1});
  } catch (const std::exception&) {
    return;
  }
  const std::map<std::string, MLFeatureValue> decoderInputs{{"token", MLFeatureValue(token)},
                                                            {"token_length", MLFeatureValue(tokenLength)},
                                                            {"h_in", MLFeatureValue(decoderState_.h)},
                                                            {"c_in", MLFeatureValue(decoderState_.c)}};
  auto withFrame = [&] {
    auto inputs = decoderInputs;
    inputs["encoder"] = MLFeatureValue(frame);
    return inputs;
  };
  if (models_.decoderJointArgmax) {
    attempt([&] { predict("decoder_joint_argmax", *models_.decoderJointArgmax, withFrame(), std::nullopt, cancel); });
  } else if (models_.decoderJoint) {
    attempt([&] { predict("decoder_joint", *models_.decoderJoint, withFrame(), std::nullopt, cancel); });
  } else if (models_.hasBarePath()) {
    attempt([&] { predict("decoder", *models_.decoder, decoderInputs, std::nullopt, cancel); });
    attempt([&] {
      predict("joint", *models_.joint,
              {{"encoder", MLFeatureValue(frame)},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, width, 1}))}},
              std::nullopt, cancel);
    });
  }
  if (models_.jointNoEncProjBatched) {
    attempt([&] {
      predict("joint_noencproj_batched", *models_.jointNoEncProjBatched,
              {{"encoder_proj", MLFeatureValue(multilingual::zeroFloatArray({1, models_.batchedK, width}))},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, width, 1}))}},
              models_.jointNoEncProjBatched.options, cancel);
    });
  }
  logger_.info("Model warm-up complete");
}

// MARK: - Reads and settings

NemotronMultilingualStreamingConfig MultilingualStream::config() const {
  Lock lock(mutex_);
  return config_;
}

coreml::MLModelConfiguration MultilingualStream::mlConfiguration() const {
  Lock lock(mutex_);
  return mlConfiguration_;
}

bool MultilingualStream::appendTerminalPunctuation() const {
  Lock lock(mutex_);
  return appendTerminalPunctuation_;
}

void MultilingualStream::setAppendTerminalPunctuation(bool enabled) {
  Lock lock(mutex_);
  appendTerminalPunctuation_ = enabled;
}

MultilingualStatistics MultilingualStream::statistics() const {
  Lock lock(mutex_);
  return stats_;
}

int64_t MultilingualStream::jointNoEncProjBatchedK() const {
  Lock lock(mutex_);
  return models_.batchedK;
}

std::vector<std::string> MultilingualStream::loadedModelNames() const {
  Lock lock(mutex_);
  return models_.loadedNames();
}

int32_t MultilingualStream::lastToken() const {
  Lock lock(mutex_);
  return decoderState_.token;
}

MultilingualStream::BufferState MultilingualStream::audioBufferState() const {
  Lock lock(mutex_);
  return {audio_.samples.size(), audio_.offset};
}

void MultilingualStream::setPartialCallback(PartialCallback callback) {
  Lock lock(mutex_);
  partialCallback_ = std::move(callback);
}

void MultilingualStream::setPredictionObserver(PredictionObserver observer) {
  Lock lock(mutex_);
  predictionObserver_ = std::move(observer);
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> MultilingualStream::predict(
    const std::string& name, const coreml::MLModel& model, std::map<std::string, coreml::MLFeatureValue> inputs,
    const std::optional<coreml::MLPredictionOptions>& options, const platform::CancellationToken& cancel,
    coreml::MLState* state) const {
  return multilingual::predict(predictionObserver_, name, model, std::move(inputs), options, cancel, state);
}

// MARK: - Stream state

bool MultilingualStream::readyToDecode() const { return melExtractor_ && models_.encoder && models_.canDecode(); }

void MultilingualStream::resetStatesLocked() {
  resetStatesForRescue();
  resetRescueState();
}

void MultilingualStream::resetStates() {
  Lock lock(mutex_);
  resetStatesLocked();
}

void MultilingualStream::resetLocked() {
  audio_ = {};
  transcript_ = {};
  lastFinish_.timings.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  try {
    resetStatesLocked();
  } catch (const std::exception& error) {
    logger_.error("Failed to reset states: " + platform::describe(error));
  }
  if (useForcedPrefix_) applyForcedPrefixLogged(platform::CancellationToken());
}

void MultilingualStream::reset() {
  Lock lock(mutex_);
  resetLocked();
}

// MARK: - Audio intake and chunk loop

void MultilingualStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted before the lock: a conversion error appends nothing.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  Lock lock(mutex_);
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
}

void MultilingualStream::process(std::span<const float> samples, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode()) throw ASRError::notInitialized();
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
  processBuffered(cancel);
}

void MultilingualStream::process(const AudioPCMBuffer& buffer, const platform::CancellationToken& cancel) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  process(std::span<const float>(samples), cancel);
}

void MultilingualStream::processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                                      const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  processChunkLocked(samples, std::move(nextChunkSamples), cancel);
}

void MultilingualStream::decodeTrackedChunk(std::span<const float> samples,
                                            std::optional<std::vector<float>> nextChunkSamples,
                                            const std::function<void()>& commit,
                                            const platform::CancellationToken& cancel) {
  const bool tracking = rescueTrackingOn() && !inBlankRescue_;
  const int64_t chunkStartFrame = rescueTracker_.frameCursor();
  // A failed chunk stays in the buffer: the next call decodes it again.
  processChunkLocked(samples, std::move(nextChunkSamples), cancel);
  commit();
  if (tracking) {
    rescueTracker_.advance(static_cast<int64_t>(samples.size() / MultilingualBlankSpanTracker::windowSamples));
    updateRescueSpans(samples, chunkStartFrame, cancel);
  }
}

void MultilingualStream::processBuffered(const platform::CancellationToken& cancel) {
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  while (audio_.pending() >= chunk) {
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    std::optional<std::vector<float>> next;
    if (audio_.pending() - chunk >= chunk) {
      next.emplace(begin + static_cast<std::ptrdiff_t>(chunk), begin + static_cast<std::ptrdiff_t>(2 * chunk));
    }
    decodeTrackedChunk(samples, std::move(next), [&] {
      audio_.offset += chunk;
      if (audio_.offset > 16 * chunk) {
        audio_.samples.erase(audio_.samples.begin(), audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset));
        audio_.offset = 0;
      }
    }, cancel);
  }
}

// MARK: - Transcript

std::string MultilingualStream::decodeTranscriptLocked() {
  const NemotronMultilingualDecoded decoded = models_.tokenizer->decode(transcript_.tokenIds);
  if (!transcript_.firstDetectedLanguage) transcript_.firstDetectedLanguage = decoded.detectedLanguage;
  return decoded.text;
}

MultilingualStream::FinishResult MultilingualStream::finishWithTokenTimings(const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode() || !models_.tokenizer) throw ASRError::notInitialized();
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  if (audio_.pending() > 0) {
    if (audio_.pending() < chunk) audio_.samples.resize(audio_.samples.size() + (chunk - audio_.pending()), 0.0f);
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    decodeTrackedChunk(samples, std::nullopt, [&] { audio_ = {}; }, cancel);
  }
  if (rescueTrackingOn() && rescueTracker_.spanOpen()) closeSpanAndMaybeRescue(cancel);
  std::string text = decodeTranscriptLocked();
  lastFinish_.tokenCount = static_cast<int64_t>(transcript_.tokenIds.size());
  lastFinish_.detectedLanguage = transcript_.firstDetectedLanguage;
  lastFinish_.processedChunks = transcript_.processedChunks;
  lastFinish_.timings = std::move(transcript_.timings);
  transcript_.timings.clear();
  transcript_.tokenIds.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  if (appendTerminalPunctuation_) text = tidyTerminalPunctuation(text, lastFinish_.detectedLanguage);
  return {std::move(text), lastFinish_.timings};
}

namespace {

StreamingRecognitionResult multilingualResult(std::string text, const std::vector<TokenTiming>& timings) {
  StreamingRecognitionResult result{std::move(text), {}, {}};
  for (const TokenTiming& timing : timings) result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
  return result;
}

}  // namespace

StreamingRecognitionResult MultilingualStream::finish() {
  FinishResult finished = finishWithTokenTimings();
  return multilingualResult(std::move(finished.text), finished.timings);
}

MultilingualStream::DecodeStats MultilingualStream::lastDecodeStats() const {
  Lock lock(mutex_);
  return {lastFinish_.tokenCount, lastFinish_.detectedLanguage, lastFinish_.processedChunks};
}

std::string MultilingualStream::getPartialTranscript() {
  Lock lock(mutex_);
  return models_.tokenizer ? decodeTranscriptLocked() : "";
}

std::vector<TokenTiming> MultilingualStream::getTokenTimings() const {
  Lock lock(mutex_);
  return transcript_.timings;
}

StreamingRecognitionResult MultilingualStream::partialResult() const {
  Lock lock(mutex_);
  return multilingualResult(models_.tokenizer ? models_.tokenizer->decode(transcript_.tokenIds).text : "",
                            transcript_.timings);
}

void MultilingualStream::appendTokenTiming(int64_t token, int64_t frameInChunk,
                                           const NemotronMultilingualTokenizer& tokenizer) {
  Lock lock(mutex_);
  if (vocabularyBias_) vocabularyBias_->observe(token);
  transcript_.appendTiming(token, frameInChunk, tokenizer, config_.langTagTokenIds);
}

coreml::MLMultiArrayPtr MultilingualStream::prependMelCache(const coreml::MLMultiArray& chunkMel) const {
  Lock lock(mutex_);
  return MultilingualFrameArrays::prependMelCachePure(encoderStream_.melCache.get(), chunkMel, config_.totalMelFrames,
                                                      config_.melFeatures, config_.preEncodeCache);
}

coreml::MLMultiArrayPtr MultilingualStream::extractMelCache(const coreml::MLMultiArray& chunkMel) const {
  Lock lock(mutex_);
  return MultilingualFrameArrays::extractMelCachePure(chunkMel, config_.melFeatures, config_.preEncodeCache);
}

}  // namespace sonveil
