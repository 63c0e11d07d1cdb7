#include "sonveil/asr/multilingual/multilingual_chunk_pipeline.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_greedy_decoder.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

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

// MARK: - Models

void MultilingualChunkPipeline::use(const SharedNemotronMultilingualModels& shared, bool sharedRecord) {
  config = shared.config;
  decoder.token = static_cast<int32_t>(config.blankIdx);
  language.promptId = static_cast<int32_t>(config.defaultPromptId);
  melExtractor = NemotronMelExtractor::standard(static_cast<int>(config.melFeatures));
  prefetchMelExtractor = NemotronMelExtractor::standard(static_cast<int>(config.melFeatures));
  models.use(shared);
  // A record's K comes with its batched joint; a folder's load starts again from 8.
  if (!sharedRecord) models.batchedK = 8;
  if (const std::optional<int64_t> k = models.declaredBatchWidth()) models.batchedK = *k;
  // The state object is this stream's own.
  encoder.state = models.encoderIsStateful() ? models.encoder->makeState() : nullptr;
}

void MultilingualChunkPipeline::prepareStepResources() {
  models.forEachModel([&](const char*, MultilingualModel& model) {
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
  stepBuffers.encoderStep = buffer({1, config.encoderDim, 1}, DataType::Float32);
  stepBuffers.encoderProjStep = buffer({1, 1, MultilingualFrameArrays::projectionWidth}, DataType::Float32);
  if (auto token = buffer({1, 1}, DataType::Int32)) stepBuffers.tokenInput = token;
  if (auto length = buffer({1}, DataType::Int32)) {
    length->data<int32_t>()[0] = 1;
    stepBuffers.tokenLength = length;
  }
}

void MultilingualChunkPipeline::release() {
  melExtractor.reset();
  prefetchMelExtractor.reset();
  models.clearModels();
  encoder.caches = {};
  encoder.melCache.reset();
  decoder.h.reset();
  decoder.c.reset();
}

bool MultilingualChunkPipeline::readyToDecode() const { return melExtractor && models.encoder && models.canDecode(); }

void MultilingualChunkPipeline::resetStatesForRescue() {
  encoder.caches = EncoderCacheManager::createInitialCaches({config.cacheChannelShape, config.cacheTimeShape, {1}});
  if (models.encoderIsStateful()) encoder.state = models.encoder->makeState();
  if (encoder.caches.len) encoder.caches.len->data<int32_t>()[0] = 1;
  encoder.melCache.reset();
  encoder.dropPrepared();
  const MLMultiArray::Shape stateShape{config.decoderLayers, 1, config.decoderHidden};
  decoder.h = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  decoder.c = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  decoder.token = static_cast<int32_t>(config.blankIdx);
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> MultilingualChunkPipeline::predict(
    const std::string& name, const coreml::MLModel& model, std::map<std::string, coreml::MLFeatureValue> inputs,
    const std::optional<coreml::MLPredictionOptions>& options, const platform::CancellationToken& cancel,
    coreml::MLState* state) const {
  return multilingual::predict(observer, name, model, std::move(inputs), options, cancel, state);
}

// MARK: - Warm-up

void MultilingualChunkPipeline::warmupModels(const platform::CancellationToken& cancel) {
  const EncoderCacheManager::Caches& caches = encoder.caches;
  if (!models.encoder || !caches.complete() || !decoder.h || !decoder.c) return;
  auto attempt = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception&) {
      // A warm-up run that fails changes nothing; the real chunk reports its own errors.
    }
  };
  constexpr int64_t width = MultilingualFrameArrays::projectionWidth;
  attempt([&] {
    auto mel = MLMultiArray::make({1, config.melFeatures, config.totalMelFrames}, DataType::Float32);
    predict("encoder", *models.encoder,
            {{"mel", MLFeatureValue(mel)},
             {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config.totalMelFrames)))},
             {"cache_channel", MLFeatureValue(caches.channel)},
             {"cache_time", MLFeatureValue(caches.time)},
             {"cache_len", MLFeatureValue(caches.len)},
             {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, language.promptId))}},
            std::nullopt, cancel);
  });
  MLMultiArrayPtr token, tokenLength, frame;
  try {
    token = multilingual::int32Array({1, 1}, static_cast<int32_t>(config.blankIdx));
    tokenLength = multilingual::int32Array({1}, 1);
    frame = multilingual::zeroFloatArray({1, config.encoderDim, 1});
  } catch (const std::exception&) {
    return;
  }
  const std::map<std::string, MLFeatureValue> decoderInputs{{"token", MLFeatureValue(token)},
                                                            {"token_length", MLFeatureValue(tokenLength)},
                                                            {"h_in", MLFeatureValue(decoder.h)},
                                                            {"c_in", MLFeatureValue(decoder.c)}};
  auto withFrame = [&] {
    auto inputs = decoderInputs;
    inputs["encoder"] = MLFeatureValue(frame);
    return inputs;
  };
  if (models.decoderJointArgmax) {
    attempt([&] { predict("decoder_joint_argmax", *models.decoderJointArgmax, withFrame(), std::nullopt, cancel); });
  } else if (models.decoderJoint) {
    attempt([&] { predict("decoder_joint", *models.decoderJoint, withFrame(), std::nullopt, cancel); });
  } else if (models.hasBarePath()) {
    attempt([&] { predict("decoder", *models.decoder, decoderInputs, std::nullopt, cancel); });
    attempt([&] {
      predict("joint", *models.joint,
              {{"encoder", MLFeatureValue(frame)},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, width, 1}))}},
              std::nullopt, cancel);
    });
  }
  if (models.jointNoEncProjBatched) {
    attempt([&] {
      predict("joint_noencproj_batched", *models.jointNoEncProjBatched,
              {{"encoder_proj", MLFeatureValue(multilingual::zeroFloatArray({1, models.batchedK, width}))},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, width, 1}))}},
              models.jointNoEncProjBatched.options, cancel);
    });
  }
  logger_.info("Model warm-up complete");
}

// MARK: - Language

void MultilingualChunkPipeline::applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel) {
  if (!language.forcedPrefix || !language.code || !models.tokenizer || !models.decoder || !decoder.h ||
      !decoder.c) {
    return;
  }
  const std::string& code = *language.code;
  const std::optional<int64_t> tag = models.tokenizer->langTagTokenId(code);
  // A tag id beyond 32 bits cannot be fed as a token either.
  if (!tag || *tag < std::numeric_limits<int32_t>::min() || *tag > std::numeric_limits<int32_t>::max()) {
    logger_.info("Forced prefix: no lang-tag token for " + code + "; skipping seed");
    return;
  }
  const auto output =
      predict("decoder", *models.decoder,
              {{"token", coreml::MLFeatureValue(multilingual::int32Array({1, 1}, static_cast<int32_t>(*tag)))},
               {"token_length", coreml::MLFeatureValue(multilingual::int32Array({1}, 1))},
               {"h_in", coreml::MLFeatureValue(decoder.h)},
               {"c_in", coreml::MLFeatureValue(decoder.c)}},
              std::nullopt, cancel);
  const coreml::MLMultiArrayPtr h = output->multiArray("h_out");
  const coreml::MLMultiArrayPtr c = output->multiArray("c_out");
  if (!h || !c) {
    logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
    return;
  }
  decoder = {h, c, static_cast<int32_t>(*tag)};
  if (!transcript.firstDetectedLanguage) transcript.firstDetectedLanguage = code;
  logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tag) + " for " + code);
}

// MARK: - Transcript

std::string MultilingualChunkPipeline::transcriptText() {
  const NemotronMultilingualDecoded decoded = models.tokenizer->decode(transcript.tokenIds);
  if (!transcript.firstDetectedLanguage) transcript.firstDetectedLanguage = decoded.detectedLanguage;
  return decoded.text;
}

void MultilingualChunkPipeline::appendTokenTiming(int64_t token, int64_t frameInChunk,
                                                  const NemotronMultilingualTokenizer& tokenizer) {
  if (bias) bias->observe(token);
  transcript.appendTiming(token, frameInChunk, tokenizer, config.langTagTokenIds);
}

coreml::MLMultiArrayPtr MultilingualChunkPipeline::prependMelCache(const coreml::MLMultiArray& chunkMel) const {
  return MultilingualFrameArrays::prependMelCachePure(encoder.melCache.get(), chunkMel, config.totalMelFrames,
                                                      config.melFeatures, config.preEncodeCache);
}

coreml::MLMultiArrayPtr MultilingualChunkPipeline::extractMelCache(const coreml::MLMultiArray& chunkMel) const {
  return MultilingualFrameArrays::extractMelCachePure(chunkMel, config.melFeatures, config.preEncodeCache);
}

// MARK: - One chunk

namespace {

constexpr int64_t kSamplesPerEncoderFrame = 1280;

uint64_t nowNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

float rootMeanSquare(std::span<const float> samples) {
  double sum = 0;
  for (const float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// A chunk below the energy gate's threshold (the gate is on when the threshold is above 0).
bool isLow(std::span<const float> samples, float threshold) {
  return samples.empty() || rootMeanSquare(samples) < threshold;
}

// Copies of a state object's buffers, so that a failed chunk can put them back.
using StateCopy = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

StateCopy copyState(coreml::MLState& state) {
  StateCopy copy;
  for (const std::string& name : state.names()) {
    state.withMultiArray(name, [&](MLMultiArray& buffer) {
      const auto bytes = static_cast<std::size_t>(buffer.storageElementCount()) * coreml::elementSize(buffer.dataType());
      const auto* data = static_cast<const unsigned char*>(buffer.dataPointer());
      copy.emplace_back(name, std::vector<unsigned char>(data, data + bytes));
    });
  }
  return copy;
}

void restoreState(coreml::MLState& state, const StateCopy& copy) {
  for (const auto& entry : copy) {
    const auto& bytes = entry.second;
    state.withMultiArray(entry.first, [&](MLMultiArray& buffer) { std::memcpy(buffer.dataPointer(), bytes.data(), bytes.size()); });
  }
}

}  // namespace

struct MultilingualChunkPipeline::Snapshot {
  std::size_t tokenCount = 0;
  std::size_t timingCount = 0;
  std::optional<std::string> firstDetectedLanguage;
  MultilingualEncoderStream encoder;
  StateCopy encoderStateBuffers;
  std::optional<NemotronVocabularyBias::MatchState> biasState;
};

namespace {

struct PrepInputs {
  std::vector<float> samples;
  MLMultiArrayPtr melCache;
  EncoderCacheManager::Caches caches;
  int32_t promptId = 0;
  int64_t totalMelFrames = 0;
  int64_t melFeatures = 0;
  int64_t preEncodeCache = 0;
  NemotronMelExtractor melExtractor;
  std::shared_ptr<coreml::MLModel> encoder;
  multilingual::Observer observer;
};

// The next chunk's preparation on a worker thread. Leaving the scope cancels and joins it.
class NextChunkPreparation {
 public:
  NextChunkPreparation() = default;
  NextChunkPreparation(const NextChunkPreparation&) = delete;
  NextChunkPreparation& operator=(const NextChunkPreparation&) = delete;
  ~NextChunkPreparation() {
    cancel_.cancel();
    if (thread_.joinable()) thread_.join();
  }

  void start(PrepInputs inputs) {
    thread_ = std::thread([this, in = std::move(inputs)] {
      try {
        result_ = MultilingualChunkPipeline::runPrepAndEncoderPure(in.samples, in.melCache, in.caches, in.promptId,
                                                            in.totalMelFrames, in.melFeatures, in.preEncodeCache,
                                                            in.melExtractor, *in.encoder, in.observer, cancel_);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }

  // The worker's result; its error is thrown.
  std::optional<MultilingualChunkPipeline::EncoderStage> wait() {
    if (!thread_.joinable()) return std::nullopt;
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(result_);
  }

 private:
  platform::CancellationToken cancel_;
  std::thread thread_;
  std::optional<MultilingualChunkPipeline::EncoderStage> result_;
  std::exception_ptr error_;
};

}  // namespace

std::optional<MultilingualChunkPipeline::EncoderStage> MultilingualChunkPipeline::runPrepAndEncoderPure(
    std::span<const float> samples, MLMultiArrayPtr melCacheForPrepend, EncoderCacheManager::Caches caches,
    int32_t promptId, int64_t totalMelFrames, int64_t melFeatures, int64_t preEncodeCache,
    const NemotronMelExtractor& melExtractor, const coreml::MLModel& encoder, const PredictionObserver& observer,
    const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0 && isLow(samples, threshold)) return std::nullopt;
  const MLMultiArrayPtr mel = melExtractor.melSpectrogram(samples);
  const MLMultiArrayPtr input = MultilingualFrameArrays::prependMelCachePure(melCacheForPrepend.get(), *mel,
                                                                             totalMelFrames, melFeatures, preEncodeCache);
  const auto output = multilingual::predict(
      observer, "encoder", encoder,
      {{"mel", MLFeatureValue(input)},
       {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(totalMelFrames)))},
       {"cache_channel", MLFeatureValue(caches.channel)},
       {"cache_time", MLFeatureValue(caches.time)},
       {"cache_len", MLFeatureValue(caches.len)},
       {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, promptId))}},
      std::nullopt, cancel);
  EncoderStage stage;
  stage.encoded = output->multiArray("encoded");
  stage.encoderProj = output->multiArray("encoder_proj");
  stage.caches.channel = output->multiArray("cache_channel_out");
  stage.caches.time = output->multiArray("cache_time_out");
  stage.caches.len = output->multiArray("cache_len_out");
  if (!stage.encoded || !stage.caches.complete()) return std::nullopt;
  stage.newMelCache = MultilingualFrameArrays::extractMelCachePure(*mel, melFeatures, preEncodeCache);
  return stage;
}

MultilingualChunkPipeline::Snapshot MultilingualChunkPipeline::snapshot() const {
  Snapshot saved;
  saved.tokenCount = transcript.tokenIds.size();
  saved.timingCount = transcript.timings.size();
  saved.firstDetectedLanguage = transcript.firstDetectedLanguage;
  saved.encoder = encoder;
  // A state object changes in place: its buffers are copied.
  if (encoder.state && !encoder.prefetchedEncoded) {
    saved.encoderStateBuffers = copyState(*encoder.state);
  }
  if (bias) saved.biasState = bias->matchState();
  return saved;
}

void MultilingualChunkPipeline::restore(Snapshot&& saved) {
  transcript.tokenIds.resize(std::min(saved.tokenCount, transcript.tokenIds.size()));
  transcript.timings.resize(std::min(saved.timingCount, transcript.timings.size()));
  transcript.firstDetectedLanguage = std::move(saved.firstDetectedLanguage);
  encoder = std::move(saved.encoder);
  if (encoder.state && !saved.encoderStateBuffers.empty()) {
    restoreState(*encoder.state, saved.encoderStateBuffers);
  }
  if (bias && saved.biasState) bias->restoreMatchState(std::move(*saved.biasState));
}

void MultilingualChunkPipeline::processChunk(std::span<const float> samples,
                                             std::optional<std::vector<float>> nextChunkSamples,
                                             const platform::CancellationToken& cancel) {
  Snapshot saved = snapshot();
  try {
    runChunk(samples, std::move(nextChunkSamples), cancel);
  } catch (...) {
    restore(std::move(saved));
    throw;
  }
}

void MultilingualChunkPipeline::runChunk(std::span<const float> samples,
                                         std::optional<std::vector<float>> nextChunkSamples,
                                         const platform::CancellationToken& cancel) {
  if (!melExtractor || !models.encoder || !encoder.caches.complete() || !decoder.h ||
      !decoder.c || !models.tokenizer) {
    throw ASRError::notInitialized();
  }
  stats.chunkCount += 1;

  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0) {
    if (isLow(samples, threshold)) {
      vadConsecutiveLowChunks += 1;
      if (vadConsecutiveLowChunks >= MultilingualEnvironment::vadHangoverChunks()) {
        stats.vadSkipCount += 1;
        transcript.absoluteFrameBase += static_cast<int64_t>(samples.size()) / kSamplesPerEncoderFrame;
        return;
      }
    } else {
      vadConsecutiveLowChunks = 0;
    }
  }

  const EncoderStage stage = encodeChunk(samples, cancel);
  NextChunkPreparation preparation;
  if (nextChunkSamples && !encoder.state && prefetchMelExtractor &&
      !MultilingualEnvironment::isSet("SONVEIL_DISABLE_TRIPLE_STAGE")) {
    preparation.start(PrepInputs{std::move(*nextChunkSamples), encoder.melCache, encoder.caches,
                                 language.promptId, config.totalMelFrames, config.melFeatures, config.preEncodeCache,
                                 *prefetchMelExtractor, models.encoder.model, observer});
  }

  const uint64_t t2 = nowNanos();
  bool emitted = false;
  MultilingualDecoderState decoded = decodeChunk(stage, emitted, cancel);

  // The prepared chunk is committed with this one, or not at all.
  std::optional<EncoderStage> prepared = preparation.wait();
  stats.decNanos += nowNanos() - t2;
  decoder = std::move(decoded);
  if (prepared) {
    encoder.prefetchedEncoded = std::move(prepared->encoded);
    encoder.prefetchedEncoderProj = std::move(prepared->encoderProj);
    encoder.caches = std::move(prepared->caches);
    encoder.melCache = std::move(prepared->newMelCache);
  }
  transcript.absoluteFrameBase += stage.encoded->shape()[2];
  transcript.processedChunks += 1;
  if (emitted && partialCallback) partialCallback(models.tokenizer->decode(transcript.tokenIds).text);
}

MultilingualChunkPipeline::EncoderStage MultilingualChunkPipeline::encodeChunk(
    std::span<const float> samples, const platform::CancellationToken& cancel) {
  EncoderStage stage;
  const uint64_t t0 = nowNanos();
  if (encoder.prefetchedEncoded) {
    stage.encoded = std::move(encoder.prefetchedEncoded);
    stage.encoderProj = std::move(encoder.prefetchedEncoderProj);
    encoder.dropPrepared();
    stats.prepNanos += nowNanos() - t0;
    return stage;
  }
  const MLMultiArrayPtr mel = melExtractor->melSpectrogram(samples);
  stats.prepNanos += nowNanos() - t0;
  const uint64_t t1 = nowNanos();
  std::map<std::string, MLFeatureValue> inputs{
      {"mel", MLFeatureValue(MultilingualFrameArrays::prependMelCachePure(encoder.melCache.get(), *mel,
                                                                          config.totalMelFrames, config.melFeatures,
                                                                          config.preEncodeCache))},
      {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config.totalMelFrames)))},
      {"cache_len", MLFeatureValue(encoder.caches.len)},
      {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, language.promptId))}};
  if (encoder.state) {
    const auto output = predict("encoder", *models.encoder, std::move(inputs), models.encoder.options, cancel,
                                encoder.state.get());
    if (const MLMultiArrayPtr length = output->multiArray("cache_len_out")) encoder.caches.len = length;
    stage.encoded = output->multiArray("encoded");
    stage.encoderProj = output->multiArray("encoder_proj");
  } else {
    inputs["cache_channel"] = MLFeatureValue(encoder.caches.channel);
    inputs["cache_time"] = MLFeatureValue(encoder.caches.time);
    const auto output = predict("encoder", *models.encoder, std::move(inputs), models.encoder.options, cancel);
    encoder.caches.update(
        EncoderCacheManager::extractCachesFromOutput(*output, "cache_channel_out", "cache_time_out", "cache_len_out"));
    stage.encoded = output->multiArray("encoded");
    stage.encoderProj = output->multiArray("encoder_proj");
  }
  if (!stage.encoded) throw ASRError::processingFailed("Encoder failed to produce output");
  stats.encNanos += nowNanos() - t1;
  encoder.melCache = MultilingualFrameArrays::extractMelCachePure(*mel, config.melFeatures, config.preEncodeCache);
  return stage;
}

MultilingualDecoderState MultilingualChunkPipeline::decodeChunk(const EncoderStage& stage, bool& emitted,
                                                                const platform::CancellationToken& cancel) {
  MultilingualFrameArrays::requireRank3(*stage.encoded, "Encoder output");
  const int64_t frames = stage.encoded->shape()[2];
  const bool speculative = MultilingualEnvironment::speculativeEnabled() && models.jointNoEncProjBatched &&
                           models.decoder && stage.encoderProj;
  MultilingualGreedyDecoder greedy({models, stepBuffers, bias.get(), observer, config.blankIdx, stats}, decoder);
  if (frames > 0) {
    if (stage.encoded->shape()[1] != config.encoderDim) {
      throw ASRError::processingFailed("Encoder output width " + std::to_string(stage.encoded->shape()[1]) +
                                       " differs from encoder_dim " + std::to_string(config.encoderDim));
    }
    if (stage.encoderProj && models.decoderJointNoEncProj) {
      MultilingualFrameArrays::requireProjection(*stage.encoderProj, frames);
    }
    if (speculative) {
      greedy.decodeSpeculative(*stage.encoded, stage.encoderProj, frames, cancel);
    } else {
      greedy.decodeFrames(*stage.encoded, stage.encoderProj, cancel);
    }
  } else if (speculative) {
    // No frames: only the window input is made ready.
    greedy.decodeSpeculative(*stage.encoded, stage.encoderProj, frames, cancel);
  }
  for (const MultilingualGreedyDecoder::Emission& emission : greedy.emissions()) {
    transcript.record(emission.token, emission.frame, *models.tokenizer, config.langTagTokenIds);
  }
  emitted = !greedy.emissions().empty();
  return greedy.state();
}

}  // namespace sonveil
